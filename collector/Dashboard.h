#pragma once

#include <string>
#include <vector>

#include "Database.h"

namespace collector {

struct DashboardQuery {
    std::string from;  // YYYY-MM-DD; empty: 29 days before `to`
    std::string to;    // YYYY-MM-DD; empty: today
    std::vector<std::string> funnel;
};

// The game's funnel as its events tell it, when none is set.
std::vector<std::string> DefaultFunnel();

// The dashboard page over the chosen days: sessions per day, the funnel, the ad placements, the
// crash-free sessions and the top crash reasons with their breadcrumbs, each plot an SVG drawn
// here. Every number drawn is also on its mark (data-label, data-value). Empty with `error` when
// the span is bad ("bad ...") or the database does not answer.
std::string DrawDashboard(Database& db, const DashboardQuery& query, std::string& error);

}  // namespace collector
