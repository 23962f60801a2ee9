#pragma once

#include <optional>
#include <string>
#include <string_view>

// The procedure or trigger that a script creates.
struct CreatedObject {
    enum class Kind { procedure, trigger };

    Kind kind;
    std::string name;  // without owner and quoting marks: "[dbo].[pr_x]" gives "pr_x"; ANSI
};

// The object named after the first "create procedure", "create proc" or
// "create trigger" in the code of ANSI (GBK) T-SQL text: keywords in any
// letter case, separated by any blanks, line ends or comments; never inside
// comments, strings or quoted names. A name may carry its database and owner
// ("pos.dbo.pr_x", "pos..pr_x") and be quoted in brackets or double quotes,
// a doubled closing mark standing for itself. None when no such statement
// stands in the code, or one stands without a name.
std::optional<CreatedObject> created_object(std::string_view code);
