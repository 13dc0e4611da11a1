/*
 * Reads the request from the arguments, then offers it to the session's instance. The start goes
 * on only while `exitCode` is unset.
 */
#include "lib/instance_claim.h"

#include <iostream>

#include "base/log.h"

namespace vk {

std::optional<StartRequest> parseStartArguments(const std::vector<std::string>& args) {
    if (args.empty() || args.front() != "capture") {
        return StartRequest::Show;
    }
    if (args.size() == 1) {
        return StartRequest::Capture;
    }
    // Takes one option at most: `capture --collect --repeat` has three arguments and falls through
    // to nothing.
    if (args.size() == 2 && args[1] == "--collect") {
        return StartRequest::Collect;
    }
    if (args.size() == 2 && args[1] == "--repeat") {
        return StartRequest::Repeat;
    }
    return std::nullopt;
}

StartClaim claimStart(const std::vector<std::string>& args, SingleInstanceFactory createInstance) {
    StartClaim start;
    const auto request = parseStartArguments(args);
    // Ends before an instance is created, so a mistyped command never reaches the running one.
    if (!request) {
        std::cerr << kCaptureUsage << '\n';
        start.exitCode = 2;
        return start;
    }
    start.request = *request;
    start.instance = createInstance();
    const auto claimed = start.instance->claim(*request);
    if (!claimed) {
        log::error(claimed.error());
        start.exitCode = 1;
    } else if (claimed.value() == SingleInstance::Claim::HandedOver) {
        log::debug("handed over to the running instance: " +
                   std::string(startRequestName(*request)));
        start.exitCode = 0;
    }
    return start;
}

}  // namespace vk
