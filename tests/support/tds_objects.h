#pragma once

#include "tds_answers.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The procedures, triggers and functions that exist in each database, as SQL
// Server keeps them: a batch that starts with "create procedure|proc|trigger|
// function <name>" adds the object with the batch as its text, "drop ...
// <name>" removes it, and a drop of a missing one fails (3701). Names are
// compared without letter case and without brackets, as the default collation
// does. A change made inside a connection's open transaction is undone by its
// rollback, and by the end of the connection, and kept by its commit.
class PeerObjects {
public:
    // Applies `text` (UTF-8) to the objects of `database` when it creates or
    // drops one, and answers it (with a final DONE, as SQL Server answers
    // data definition); none for any other batch.
    std::optional<PeerAnswer> answer(int connection, bool in_transaction, const std::string& database,
                                     const std::string& text);
    void commit(int connection);
    void rollback(int connection);

    // An object that exists from the start, with its text.
    void add(const std::string& database, const std::string& name, std::string text);
    // The object's text (its create batch); none when it does not exist.
    std::optional<std::string> text_of(const std::string& database, const std::string& name) const;

private:
    // The object's state before a change, to put back on rollback.
    struct Undo {
        std::string database;
        std::string name;
        std::optional<std::string> before;
    };

    void set(const std::string& database, const std::string& name, std::optional<std::string> text);

    std::map<std::string, std::map<std::string, std::string>> objects_;  // database -> name -> text
    std::map<int, std::vector<Undo>> open_;                              // connection -> changes to undo
};
