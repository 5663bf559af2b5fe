#pragma once

#include "game_tickets.h"

#include <soci/soci.h>
#include <string>

namespace vintor::server {

/// The key every server on the database signs its tickets with, from `file`: 64 hex digits and a
/// line break, readable by its owner alone, shared by every server on the database. A missing
/// file is made, mode 0600, with the key the database itself held until now (so that tickets
/// issued before stay good; it is taken out of the database then) or with a fresh one; when
/// another server makes it at the same time, theirs is kept and read. The database keeps the
/// key's check value, which gives nothing of the key away, so that a server with a key of its
/// own is caught. The tables must be prepared. Throws std::runtime_error saying what to do when
/// the file can be read by others, is of the wrong form, or holds another key than the other
/// servers'.
TicketSecret loadTicketKey(soci::session& session, const std::string& file);

} // namespace vintor::server
