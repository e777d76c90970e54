# Writes the manual page of a program from its own --help and --version, so
# that the page says what the program says, option for option. The help text
# is kept as it is laid out (it mixes Chinese and English, which man's filling
# would run together), set in the man format.
#   cmake -DPROGRAM=<file> -DNAME=<name> -DWHATIS=<one line> -DDATE=<YYYY-MM-DD>
#         -DSEE_ALSO=<name(1);...> -DOUTPUT=<file.1> -P man_page.cmake
foreach(var PROGRAM NAME WHATIS DATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man_page.cmake: ${var} is not set")
  endif()
endforeach()

function(run_program option out_var)
  execute_process(COMMAND ${PROGRAM} ${option} OUTPUT_VARIABLE text RESULT_VARIABLE rc
                  ENCODING UTF-8)
  if(NOT rc EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "man_page.cmake: '${PROGRAM} ${option}' failed (${rc})")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Text in the man format: backslashes and minus signs escaped, no line taken
# for a request.
function(roff_escape text out_var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

run_program(--help help)
run_program(--version version)
# The first line: "bentcalc-cli 1.0.0" (the second names the components).
string(REGEX REPLACE "\n.*" "" version "${version}")
string(STRIP "${version}" version)
string(STRIP "${help}" help)
roff_escape("${help}" help)
roff_escape("${NAME}" name)
roff_escape("${WHATIS}" whatis)
string(TOUPPER "${name}" title)

set(page ".TH ${title} 1 \"${DATE}\" \"${version}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name} \\- ${whatis}\n")
string(APPEND page ".SH DESCRIPTION\n.nf\n${help}\n.fi\n")
if(SEE_ALSO)
  set(refs "")
  foreach(ref IN LISTS SEE_ALSO)
    string(REGEX REPLACE "^(.*)\\(([0-9])\\)$" ".BR \\1 (\\2)" line "${ref}")
    string(REPLACE "-" "\\-" line "${line}")
    list(APPEND refs "${line}")
  endforeach()
  list(JOIN refs ",\n" refs)
  string(APPEND page ".SH SEE ALSO\n${refs}\n")
endif()
file(WRITE "${OUTPUT}" "${page}")
