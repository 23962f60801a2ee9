// How the session's fields become an ODBC connection string for each driver.

#include "runtime/ascii_text.h"
#include "runtime/odbc_session.h"
#include "runtime/settings.h"

#include <string_view>

namespace {

enum class Dialect { freetds, sqlite, standard };

Dialect dialect_of(const std::string& driver_name) {
    if (contains_ignoring_case(driver_name, "freetds")) return Dialect::freetds;
    if (contains_ignoring_case(driver_name, "sqlite")) return Dialect::sqlite;
    return Dialect::standard;
}

// The characters that a value may not hold in the dialect: the driver (or the
// driver manager, which reads DRIVER from the same string) would end the
// value early and read the rest as attributes of its own.
std::string_view forbidden_in(Dialect dialect) {
    switch (dialect) {
    case Dialect::freetds: return std::string_view("}\0", 2);
    case Dialect::sqlite: return std::string_view(";\0", 2);
    case Dialect::standard: return std::string_view("\0", 1);
    }
    return {};
}

// Calls `visit` with each GBK character of `text`. The trail byte of a
// double-byte character may be '{', '}' or another ASCII byte from 0x40 on
// ("皚" is B0 7D); the driver reads the value as Unicode, where it is no brace.
template <typename Visit>
void for_each_character(std::string_view text, Visit visit) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = gbk_character_length(text, at);
        visit(text.substr(at, length));
        at += length;
    }
}

bool writable(Dialect dialect, std::string_view value) {
    bool clean = true;
    for_each_character(value, [&](std::string_view c) {
        if (c.size() == 1 && forbidden_in(dialect).find(c[0]) != std::string_view::npos) clean = false;
    });
    return clean && !(dialect == Dialect::sqlite && !value.empty() && value.front() == '{');
}

std::string quoted(Dialect dialect, std::string_view value) {
    if (dialect == Dialect::sqlite) return std::string(value);
    std::string out = "{";
    for_each_character(value, [&](std::string_view c) {
        out += c;
        if (c == "}") out += '}';
    });
    return out + "}";
}

class Builder {
public:
    Builder(Dialect dialect, std::string_view driver_name) : dialect_(dialect), driver_name_(driver_name) {}

    void add(std::string_view name, std::string_view value) {
        if (!error_.empty()) return;
        if (!writable(dialect_, value)) {
            error_ = "the connection value " + std::string(name) + " holds a character that the driver " +
                     std::string(driver_name_) + " cannot take in a connection string";
            return;
        }
        add_fixed(std::string(name) + "=" + quoted(dialect_, value));
    }
    void add_fixed(std::string_view attribute) {
        if (!text_.empty()) text_ += ';';
        text_ += attribute;
    }

    ConnectionString result() const {
        if (!error_.empty()) return {{}, error_};
        return {text_, {}};
    }

private:
    Dialect dialect_;
    std::string_view driver_name_;
    std::string text_;
    std::string error_;
};

void add_server(Builder& builder, Dialect dialect, const std::string& server_name) {
    const size_t comma = server_name.find(',');
    // FreeTDS reads "host,port" as a host name; it wants the port apart.
    if (dialect != Dialect::freetds || comma == std::string::npos) {
        builder.add("SERVER", server_name);
        return;
    }
    const std::string_view whole(server_name);
    builder.add("SERVER", trim_spaces(whole.substr(0, comma)));
    builder.add("PORT", trim_spaces(whole.substr(comma + 1)));
}

}  // namespace

std::string odbc_driver_name(const Settings& settings) {
#ifdef _WIN32
    std::string name = "SQL Server";
#else
    std::string name = "FreeTDS";
#endif
    std::string configured;
    if (settings.read("ODBC_DRIVER", configured) && !configured.empty()) name = configured;
    return name;
}

ConnectionString connection_string(const std::string& driver_name, const Session& fields) {
    const Dialect dialect = dialect_of(driver_name);
    Builder builder(dialect, driver_name);
    builder.add("DRIVER", driver_name);
    add_server(builder, dialect, fields.server_name);
    builder.add("DATABASE", fields.database);
    builder.add("UID", fields.login_id);
    builder.add("PWD", fields.login_password);
    if (dialect == Dialect::freetds) {
        // The highest version we offer; a Microsoft server answers with its
        // own (SQL Server 2000: 7.1) and FreeTDS follows it. "auto", the
        // alternative, falls back to the Sybase protocol 5.0 after a silent
        // server's login timeout and then waits for ever on that server.
        builder.add_fixed("TDS_Version=7.4");
    }
    return builder.result();
}
