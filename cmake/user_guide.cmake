# The README's user guide, Chinese then English ("## 使用说明" and "## For the
# user", up to "## For developers"), as a plain text file for the release
# bundle: one source for both languages, in the README next to each other.
#
# Notepad must show it right on Windows 7 to 11 whatever the system's language:
# UTF-8 with a byte order mark (Notepad before Windows 10 1903 reads a file
# without one in the ANSI code page; GBK would only read right on a Chinese
# system) and CR LF line ends (Notepad before Windows 10 1809 shows LF-only
# text as one line). Markdown marks are taken out; example blocks are indented;
# pictures, which the zip does not hold, are left out with their captions.

# Prose of the README: headings, tables, bold, inline code and links made plain.
function(_qorinspy_plain_prose text out_var)
  string(REGEX REPLACE "\n!\\[[^]\n]*\\]\\([^)\n]*\\)[^\n]*" "" text "${text}")  # a picture's line
  string(REGEX REPLACE "\n#+ ([^\n]*)" "\n== \\1 ==" text "${text}")
  string(REGEX REPLACE "\n\\|[^\n]*\n\\|[-:| ]+\\|" "" text "${text}")  # table head and rule
  string(REGEX REPLACE "\n\\| ([^\n]*) \\|" "\n  \\1" text "${text}") # table row
  string(REPLACE " | " "  " text "${text}")
  string(REPLACE "**" "" text "${text}")
  string(REPLACE "`" "" text "${text}")
  string(REGEX REPLACE "!?\\[([^]\n]*)\\]\\([^)\n]*\\)" "\\1" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Writes the sections "## 使用说明" and "## For the user" of readme to output,
# headed by title and ended by last_line, with "<version>" and
# "<file-version>" replaced by version and file_version.
function(qorinspy_write_user_guide readme output title version file_version last_line)
  file(READ "${readme}" markdown)
  string(FIND "${markdown}" "\n## 使用说明\n" begin)
  string(FIND "${markdown}" "\n## For the user\n" english)
  string(FIND "${markdown}" "\n## For developers\n" end)
  if(begin EQUAL -1 OR english LESS begin OR end LESS english)
    message(FATAL_ERROR "${readme}: no sections \"## 使用说明\", \"## For the user\", \"## For developers\" in this order")
  endif()
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${markdown}" ${begin} ${length} section)
  set(section "${section}\n")

  # Fenced blocks stay as they are, indented; the prose around them is made plain.
  set(plain "")
  while(TRUE)
    string(FIND "${section}" "\n```" fence)
    if(fence EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${section}" 0 ${fence} prose)
    _qorinspy_plain_prose("${prose}" prose)
    math(EXPR fence "${fence} + 4")
    string(SUBSTRING "${section}" ${fence} -1 section)
    string(FIND "${section}" "\n" line_end)          # rest of the opening fence line
    string(SUBSTRING "${section}" ${line_end} -1 section)
    string(FIND "${section}" "\n```" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "${readme}: a code block in the user section is not closed")
    endif()
    string(SUBSTRING "${section}" 0 ${close} block)
    string(REPLACE "\n" "\n    " block "${block}")
    math(EXPR close "${close} + 4")
    string(SUBSTRING "${section}" ${close} -1 section)
    string(FIND "${section}" "\n" line_end)
    string(SUBSTRING "${section}" ${line_end} -1 section)
    string(APPEND plain "${prose}${block}")
  endwhile()
  _qorinspy_plain_prose("${section}" prose)
  string(APPEND plain "${prose}")

  string(REGEX REPLACE "^\n+" "" plain "${plain}")
  string(REGEX REPLACE "\n+$" "" plain "${plain}")
  set(text "${title}\n\n${plain}\n\n${last_line}\n")
  string(REPLACE "<version>" "${version}" text "${text}")
  string(REPLACE "<file-version>" "${file_version}" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 byte_order_mark)
  file(WRITE "${output}" "${byte_order_mark}${text}")
endfunction()
