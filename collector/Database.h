#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace collector {

// One connection to PostgreSQL, for one thread. Every statement is parameterised: what came from
// outside travels only as a parameter, never as SQL text. A lost connection is made again at the
// next statement.
class Database {
  public:
    explicit Database(std::string conninfo);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Makes the tables and indexes of schema.sql (each statement may run again).
    bool ApplySchema(std::string& error);

    // Writes the events of a checked batch in their order, each id once; returns how many were
    // new, after the commit. None on a database error (nothing of the batch is kept then).
    std::optional<std::int64_t> Insert(const nlohmann::json& events, std::string& error);

    // Deletes the events of days older than `days` days; how many went.
    std::optional<std::int64_t> DeleteOlderThan(int days, std::string& error);

    // Rows of a query with text parameters, each row as its columns' text ("" for NULL).
    using Rows = std::vector<std::vector<std::string>>;
    std::optional<Rows> Query(const char* sql, const std::vector<std::string>& params,
                              std::string& error);

  private:
    bool Connect(std::string& error);

    std::string conninfo_;
    pg_conn* conn_ = nullptr;
};

}  // namespace collector
