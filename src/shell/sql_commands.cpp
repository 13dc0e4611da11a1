/*
 * Exposes the SQL store to pages as deferred commands. Each handler starts on the main thread,
 * passes the calling window's label, the database name and any statement to the store, and returns
 * without a result. The store answers later through a callback that turns its JSON or its failure
 * into the command's reply. No SQL is examined here.
 */
#include "shell/sql_commands.h"

namespace vk {
namespace {

using A = ArgType;

// Adapts a command's reply to the callback the store expects. The reply is moved into the returned
// callback, so it lives as long as the store keeps that. Exactly one of the two paths below calls
// it, so the command is answered once if the store calls back once.
SqlStore::Reply replyWith(ReplyFn reply) {
    return [reply = std::move(reply)](Result<Json> result) {
        if (!result) {
            reply(result.failure());
            return;
        }
        reply(CommandOutput::json(std::move(result.value())));
    };
}

// The statement's values: a list, or nothing at all (an absent list counts as empty).
Json valuesOf(const CommandRequest& request) {
    // The argument is optional, so its key may be absent; find copes with that where indexing
    // would presume the key. Missing and null both become [], while [1, "a"] is returned as a
    // copy, independent of the request.
    const auto found = request.args.find("values");
    if (found == request.args.end() || found->is_null()) {
        return Json::array();
    }
    return *found;  // anything but a list is refused with the statement
}

}  // namespace

// The handlers hold `store` by reference, so it must outlive the registry.
void registerSqlCommands(CommandRegistry& registry, SqlStore& store) {
    registry.add({.name = "sql:load",
                  .args = {{"db", A::String}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&store](const CommandRequest& r, ReplyFn reply) {
                      store.load(r.window, r.args["db"].get<std::string>(),
                                 replyWith(std::move(reply)));
                  }});
    // The values travel apart from the query text and are never pasted into it here.
    registry.add({.name = "sql:select",
                  .args = {{"db", A::String}, {"query", A::String}, {"values", A::Any, true}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&store](const CommandRequest& r, ReplyFn reply) {
                      store.select(r.window, r.args["db"].get<std::string>(),
                                   r.args["query"].get<std::string>(), valuesOf(r),
                                   replyWith(std::move(reply)));
                  }});
    registry.add({.name = "sql:execute",
                  .args = {{"db", A::String}, {"query", A::String}, {"values", A::Any, true}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&store](const CommandRequest& r, ReplyFn reply) {
                      store.execute(r.window, r.args["db"].get<std::string>(),
                                    r.args["query"].get<std::string>(), valuesOf(r),
                                    replyWith(std::move(reply)));
                  }});
    registry.add({.name = "sql:status",
                  .args = {{"db", A::String}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&store](const CommandRequest& r, ReplyFn reply) {
                      store.status(r.window, r.args["db"].get<std::string>(),
                                   replyWith(std::move(reply)));
                  }});
    registry.add({.name = "sql:close",
                  .args = {{"db", A::String}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&store](const CommandRequest& r, ReplyFn reply) {
                      store.close(r.window, r.args["db"].get<std::string>(),
                                  replyWith(std::move(reply)));
                  }});
}

}  // namespace vk
