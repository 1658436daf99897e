# Writes a manual page as plain text with CR LF line ends, for the Windows package:
# cmake -DGROFF=... -DPAGE=docs/quillmere.1 -DOUT=QUILLMERE.TXT -P manual_text.cmake
# A terminal shows the placeholders that the reader fills in underlined and the literal text bold
# ("gfilesdir" then "/net.log"); plain text has neither, so the underlined words are written in
# angle brackets ("<gfilesdir>/net.log") and the bold as they are. The page is set 74 columns wide,
# so that the brackets keep its lines within 80; the pages themselves hyphenate no word.
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -rLL=74n ${PAGE} OUTPUT_VARIABLE text RESULT_VARIABLE status
                ERROR_QUIET)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not format ${PAGE}")
endif()
# groff's overstrikes: "_" backspace x is an underlined x, x backspace x a bold one ("_" backspace
# "_" is taken as a bold underscore, as in the names of environment variables).
string(ASCII 8 backspace)
string(ASCII 1 underlined)
string(REPLACE "_${backspace}_" "_" text "${text}")
string(REPLACE "_${backspace}" "${underlined}" text "${text}")
string(REGEX REPLACE "${backspace}." "" text "${text}")
string(REGEX REPLACE "((${underlined}[^${underlined}])+)" "<\\1>" text "${text}")
string(REPLACE "${underlined}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
