#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The procedure or trigger that a script creates.
struct CreatedObject {
    enum class Kind {
        procedure,
        trigger,           // on a table or view
        database_trigger,  // a DDL trigger "on database"
        server_trigger,    // a DDL trigger "on all server"
    };

    Kind kind;
    std::string name;  // the last part, without quoting marks: "[dbo].[pr_x]" gives "pr_x"; ANSI
    // The parts written in front of it, database first, without quoting
    // marks: "pos..pr_x" gives {"pos", ""}; none for a name of one part.
    std::vector<std::string> qualifiers;

    // Every part as written, joined by dots, without quoting marks: "pos..pr_x".
    std::string written_name() const;
};

// The object named after the first "create procedure", "create proc" or
// "create trigger", each also as "create or alter ...", in the code of ANSI (GBK) T-SQL text: keywords in any
// letter case, separated by any blanks, line ends or comments; never inside
// comments, strings or quoted names. A name may carry its database and owner
// ("pos.dbo.pr_x", "pos..pr_x"), each part kept, and be quoted in brackets or double quotes,
// a doubled closing mark standing for itself. A trigger followed by "on
// database" or "on all server" is a DDL trigger of that scope. None when no such statement
// stands in the code, or one stands without a name.
std::optional<CreatedObject> created_object(std::string_view code);
