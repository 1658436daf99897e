# Writes the manual page as plain text with CR LF line ends, for the Windows package:
# cmake -DGROFF=... -DPAGE=docs/quillmere.1 -DOUT=QUILLMERE.TXT -P manual_text.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${PAGE} OUTPUT_VARIABLE text RESULT_VARIABLE status
                ERROR_QUIET)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not format ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
