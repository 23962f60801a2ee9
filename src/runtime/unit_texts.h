#pragma once

#include <string>

// What a unit of the run is, as the progress shows it, in ANSI (GBK). Names
// are ANSI text already and are taken as they are.

// "正在连接数据库 " + server + "（数据库 " + database + "）", the part in
// brackets only with a database: when the connection fails, the operator has
// seen which server and which database it tried.
std::string unit_text_connect(const std::string& server, const std::string& database);
// "升级步骤 " + step + "：第 " + i + "/" + n + " 条语句"
std::string unit_text_statement(const std::string& step, int i, int n);
// "重建脚本 " + script file name
std::string unit_text_script(const std::string& name);
// "安装 " + entry name
std::string unit_text_entry(const std::string& name);

// "（已用 " + seconds + " 秒）", which follows the unit's text directly once
// the unit has taken a second.
std::string elapsed_text(long long seconds);
