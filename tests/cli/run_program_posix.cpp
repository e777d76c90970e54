/*
 * Starts the program with posix_spawn, mapping standard input, output and error onto files through
 * spawn file actions, then blocks in waitpid until the child ends and turns its wait status into
 * the exit code.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/cli/run_program.h"

extern char** environ;

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& in, const std::filesystem::path& out,
               const std::filesystem::path& err) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers stay valid because words is not resized after this loop; the closing null entry
  // ends the list that posix_spawn reads.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string inName = in.empty() ? "/dev/null" : in.string();
  const std::string outName = out.string(), errName = err.string();
  posix_spawn_file_actions_addopen(&actions, 0, inName.c_str(), O_RDONLY, 0);
  if (out.empty()) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  // argv[0] is used as the path exactly as given, with no PATH search, and the child receives this
  // process's environment.
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
