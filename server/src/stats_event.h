#pragma once
// The server's statistics as one log event, for an operator who asks (SIGUSR1) and for the
// periodic line.
#include "engine/net/server/server_stats.h"
#include "log_line.h"

namespace battlements::server {

// event=stats rooms=.. players=.. clients=.. messages=.. refused=.. dropped=.. rss_kb=.. and the
// counters behind them.
LogFields statsEvent(const engine::net::ServerSnapshot& server);

}  // namespace battlements::server
