// The floor of the small commands' start (bench/small_commands.py): a C++
// program that does nothing, linked as the command line is, with the C++
// runtime.
int main() {
  return 0;
}
