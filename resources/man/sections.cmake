# Lifts the "Commands:" and "Exit status:" headings of songlift-cli --help, which help2man makes
# sub-sections, to sections of the manual page of their own. Fails when a heading is missing, so
# that a change of the help text cannot drop a section unnoticed.
# Run as: cmake -DPAGE=songlift-cli.1 -P sections.cmake
file(READ ${PAGE} text)
foreach(heading IN ITEMS "Commands:|COMMANDS" "Exit status:|\"EXIT STATUS\"")
  string(REPLACE "|" ";" heading ${heading})
  list(GET heading 0 from)
  list(GET heading 1 to)
  string(FIND "${text}" ".SS \"${from}\"\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: help2man made no sub-section \"${from}\"")
  endif()
  string(REPLACE ".SS \"${from}\"\n" ".SH ${to}\n" text "${text}")
endforeach()
file(WRITE ${PAGE} "${text}")
