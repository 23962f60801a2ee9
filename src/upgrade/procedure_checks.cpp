#include "upgrade/procedure_checks.h"

#include "procpack/created_object.h"
#include "procpack/script_batches.h"
#include "procpack/server_kind.h"
#include "procpack/sql_scanner.h"
#include "runtime/ascii_text.h"
#include "runtime/codepage.h"
#include "runtime/sql_quoting.h"
#include "upgrade/catalogue_position.h"

#include <optional>

namespace {

// A name that OBJECT_ID reads as it stands; any other (a blank, a dot, a
// bracket in it) is bracketed, since OBJECT_ID would take a dot for the
// owner's and misread the rest.
bool is_regular_name(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    for (std::size_t at = 0; at < name.size(); at += gbk_character_length(name, at))
        if (!starts_word_character(name[at])) return false;
    return true;
}

// The object where the create put it. A name of one part is read in the
// caller's default schema, as the create read it. A qualified name keeps every
// part, each bracketed, so that a dot or blank inside a part cannot move the
// boundaries: "[sales].[p_sales]" is not the default schema's p_sales.
std::optional<std::string> name_for_object_id(const CreatedObject& object) {
    if (object.qualifiers.empty())
        return is_regular_name(object.name) ? std::optional(object.name) : bracketed(object.name);
    std::string joined;
    for (const std::string& part : object.qualifiers) {
        const std::optional<std::string> quoted = part.empty() ? std::optional(std::string()) : bracketed(part);
        if (!quoted) return std::nullopt;
        joined += *quoted + '.';
    }
    const std::optional<std::string> last = bracketed(object.name);
    if (!last) return std::nullopt;
    return joined + *last;
}

// None for a name with an invalid GBK byte, which cannot be sent as it is.
std::optional<std::string> object_id(const CreatedObject& object) {
    const std::optional<std::string> as_read = name_for_object_id(object);
    const std::optional<std::string> literal = as_read ? unicode_literal(*as_read) : std::nullopt;
    if (!literal) return std::nullopt;
    return "object_id(" + *literal + ")";
}

std::string kind_word(CreatedObject::Kind kind) {
    switch (kind) {
        case CreatedObject::Kind::procedure: break;
        case CreatedObject::Kind::trigger: return "trigger ";
        case CreatedObject::Kind::database_trigger: return "database trigger ";
        case CreatedObject::Kind::server_trigger: return "server trigger ";
    }
    return "procedure ";
}

bool is_ddl_trigger(CreatedObject::Kind kind) {
    return kind == CreatedObject::Kind::database_trigger || kind == CreatedObject::Kind::server_trigger;
}

// DDL triggers have no OBJECT_ID: they are kept by name, the database's
// apart from the server's, and an encrypted one shows no definition.
std::optional<std::string> ddl_trigger_exists(const CreatedObject& object, bool encrypted) {
    const std::optional<std::string> name = unicode_literal(object.name);
    if (!name) return std::nullopt;
    const bool server = object.kind == CreatedObject::Kind::server_trigger;
    std::string query = std::string("select case when exists (select 1 from ") +
                        (server ? "sys.server_triggers t" : "sys.triggers t");
    if (encrypted)
        query += server ? " join sys.server_sql_modules m on m.object_id = t.object_id"
                        : " join sys.sql_modules m on m.object_id = t.object_id";
    query += " where ";
    if (!server) query += "t.parent_class = 0 and ";
    query += "t.name = " + *name;
    if (encrypted) query += " and m.definition is null";
    return query + ") then 1 else 0 end";
}

// syscomments rather than OBJECTPROPERTY(..., 'IsEncrypted'), which SQL Server 2000 lacks.
std::optional<std::string> encrypted_query(const CreatedObject& object) {
    if (is_ddl_trigger(object.kind)) return ddl_trigger_exists(object, /*encrypted=*/true);
    const std::optional<std::string> id = object_id(object);
    if (!id) return std::nullopt;
    return "select case when exists (select 1 from syscomments where id = " + *id +
           " and encrypted = 1) then 1 else 0 end";
}

std::optional<std::string> exists_query(const CreatedObject& object) {
    if (is_ddl_trigger(object.kind)) return ddl_trigger_exists(object, /*encrypted=*/false);
    const std::optional<std::string> id = object_id(object);
    if (!id) return std::nullopt;
    return "select case when " + *id + " is null then 0 else 1 end";
}

// A name whose bytes are not exactly GBK text cannot be an object's name on
// the server, and quoting it could let a stray byte swallow a quote; it is
// reported and never sent.
SchemaCheck object_check(const CreatedObject& object, std::string expected, std::string made_by, bool encrypted) {
    std::string unicode;
    const std::optional<std::string> query = try_from_ansi(object.written_name(), unicode)
                                                 ? (encrypted ? encrypted_query(object) : exists_query(object))
                                                 : std::nullopt;
    if (!query)
        return {{}, std::move(expected), std::move(made_by), "the name is not valid GBK text, so no object can bear it"};
    return {*query, std::move(expected), std::move(made_by), {}};
}

constexpr const char* kNothingToCheck = "it creates no procedure or trigger to check";

SchemaCheck nothing_to_check(std::string what, std::string made_by) {
    return {{}, "the objects of " + what, std::move(made_by), kNothingToCheck};
}

}  // namespace

std::vector<SchemaCheck> package_checks(const std::vector<EntryView>& entries, std::string_view dbms) {
    std::vector<SchemaCheck> checks;
    for (const EntryView& entry : entries) {
        if (!entry_meant_for(dbms, entry.name)) continue;
        const std::string made_by = "db.dat entry " + std::string(entry.name);
        if (const std::optional<CreatedObject> object = created_object(reverse_bytes(entry.reversed_body)))
            checks.push_back(object_check(*object, "encrypted " + kind_word(object->kind) + object->written_name(), made_by,
                                          /*encrypted=*/true));
        else
            checks.push_back(nothing_to_check(made_by, made_by));
    }
    return checks;
}

std::vector<SchemaCheck> script_checks(const StepCatalogue& catalogue, const std::string& script_name,
                                       std::string_view script) {
    const std::string rebuild = describe_position(catalogue, script_dir_rebuild_position(catalogue));
    std::vector<SchemaCheck> checks;
    int batch = 0;
    for (const std::string& ls_sql : split_script_batches(script)) {
        ++batch;
        if (const std::optional<CreatedObject> object = created_object(ls_sql))
            checks.push_back(object_check(*object, kind_word(object->kind) + object->written_name(),
                                          rebuild + " (script " + script_name + ", batch " + std::to_string(batch) + ")",
                                          /*encrypted=*/false));
    }
    if (checks.empty())
        checks.push_back(nothing_to_check("script " + script_name, rebuild + " (script " + script_name + ")"));
    return checks;
}
