#pragma once

#include <string>
#include <string_view>

// An entry or file name as the terminal shows it, each on its own line:
// control characters are escaped (\t, \r, \n, else \xHH), so that a name
// holding a tab or a line end cannot split or forge a line of the output;
// so are invalid GBK bytes (\xHH), so that the name shows which bytes it holds.
// Plain ASCII, the usual name, is copied as it is, so that listing thousands
// of names stays cheap.
void append_name_for_terminal(std::string& out, std::string_view ansi_name);
std::string name_for_terminal(std::string_view ansi_name);

// A message or progress line as one line of the output: each line break in
// it (CR LF, CR or LF) becomes the two characters \n.
std::string on_one_line(std::string_view text);

// An ANSI (GBK) text that may carry a server's words (a message, a progress
// line, an answer) as one line of the terminal: line breaks as on_one_line
// shows them, every other control character escaped as in a name, so that a
// BEL or an escape sequence (a colour change, a cursor move) in the text
// cannot act on the terminal. The report keeps such texts as they are.
std::string line_for_terminal(std::string_view ansi);

// A UTF-8 text (a file name, a usage problem) as one line of the terminal:
// line breaks as on_one_line shows them, every other control character
// escaped as in a name. On Linux the text stays UTF-8, so that a character
// GBK lacks is shown as it is; on Windows it becomes the console's ANSI text.
std::string utf8_line_for_terminal(std::string_view utf8);
