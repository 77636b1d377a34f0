# Copies the text file IN to OUT with every line ending in CR LF, as
# Windows' own tools write text.
#
#   cmake -DIN=file.lf -DOUT=file.txt -P cmake/crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
