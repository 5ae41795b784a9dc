/*
 * Wraps one libpq connection that is opened on first use. Each public operation goes through
 * Connect, sends a single request, and turns the result into a count or rows of text, or into a
 * message in `error`. Results are freed by a small owner type on every return path, and the
 * connection lives until the destructor or a reconnect.
 */
#include "Database.h"

#include <libpq-fe.h>

#include <utility>

namespace collector {
namespace {

// The included file has to supply a string literal, which becomes the initialiser.
constexpr const char* kSchema =
#include "Schema.inc"
    ;

// The batch goes in as one jsonb parameter; its elements become rows in their order.
constexpr const char* kInsert =
    "INSERT INTO events (id, name, params, version, day, platform, ts, session, seq, "
    "breadcrumbs) "
    "SELECT e->>'id', e->>'name', e->'params', e->>'version', (e->>'day')::date, "
    "e->>'platform', to_timestamp((e->>'ts')::double precision / 1000.0), "
    "(e->>'session')::bigint, (e->>'seq')::bigint, e->'breadcrumbs' "
    "FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY AS b(e, n) ORDER BY n "
    "ON CONFLICT (id) DO NOTHING";

// The cutoff day itself is kept: with 7 days on 2024-06-15 the cutoff is 2024-06-08, so events of
// the 7th go and those of the 8th stay.
constexpr const char* kDeleteOld = "DELETE FROM events WHERE day < current_date - $1::integer";

// Owns the PGresult; copying is deleted because two owners would clear it twice. PQclear accepts
// null.
struct Result {
    PGresult* r;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

}  // namespace

Database::Database(std::string conninfo) : conninfo_(std::move(conninfo)) {}

Database::~Database() {
    if (conn_) PQfinish(conn_);
}

bool Database::Connect(std::string& error) {
    // PQstatus reads the local state without asking the server, so a dropped connection is noticed
    // by the statement that fails on it, and the next call reconnects.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
    if (conn_) PQfinish(conn_);
    conn_ = PQconnectdb(conninfo_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection object, so it is copied before PQfinish frees it.
        // A failed attempt must be finished too.
        error = std::string("cannot reach the database: ") + PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    return true;
}

bool Database::ApplySchema(std::string& error) {
    if (!Connect(error)) return false;
    Result result(PQexec(conn_, kSchema));
    if (PQresultStatus(result.r) != PGRES_COMMAND_OK) {
        error = std::string("the schema cannot be applied: ") + PQerrorMessage(conn_);
        return false;
    }
    return true;
}

std::optional<std::int64_t> Database::Insert(const nlohmann::json& events, std::string& error) {
    if (!Connect(error)) return std::nullopt;
    const std::string body = events.dump();
    const char* values[] = {body.c_str()};
    // One statement in autocommit: it is committed when the call returns.
    Result result(PQexecParams(conn_, kInsert, 1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(result.r) != PGRES_COMMAND_OK) {
        error = std::string("the batch cannot be written: ") + PQerrorMessage(conn_);
        return std::nullopt;
    }
    // Ids already stored are skipped by ON CONFLICT and not counted: 50 events with 3 known ids
    // give 47.
    return std::stoll(PQcmdTuples(result.r));
}

std::optional<std::int64_t> Database::DeleteOlderThan(int days, std::string& error) {
    if (!Connect(error)) return std::nullopt;
    const std::string text = std::to_string(days);
    const char* values[] = {text.c_str()};
    Result result(PQexecParams(conn_, kDeleteOld, 1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(result.r) != PGRES_COMMAND_OK) {
        error = std::string("old events cannot be deleted: ") + PQerrorMessage(conn_);
        return std::nullopt;
    }
    return std::stoll(PQcmdTuples(result.r));
}

std::optional<Database::Rows> Database::Query(const char* sql,
                                              const std::vector<std::string>& params,
                                              std::string& error) {
    if (!Connect(error)) return std::nullopt;
    std::vector<const char*> values;
    values.reserve(params.size());
    // These pointers borrow from `params`, which outlives the call.
    for (const auto& p : params) values.push_back(p.c_str());
    Result result(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
    // Only a statement that returns rows gives this status, even when there are none; an INSERT or
    // DELETE without RETURNING would be reported as failed here.
    if (PQresultStatus(result.r) != PGRES_TUPLES_OK) {
        error = std::string("the query failed: ") + PQerrorMessage(conn_);
        return std::nullopt;
    }
    Rows rows;
    const int n = PQntuples(result.r);
    const int columns = PQnfields(result.r);
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.emplace_back(PQgetvalue(result.r, i, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace collector
