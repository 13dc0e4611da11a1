/*
 * Connects the page commands to the model code: a status read, a download and a run of the
 * inference program. Each handler builds what it needs for a single call and turns the Result it
 * gets into a CommandResult, passing an error's text on unchanged. Nothing is kept between calls
 * except the captured folders and the event hub, so the state the commands share is what lies on
 * disk.
 */
#include "llm/model_commands.h"

#include <cstdint>

#include "llm/bundled_manifest.h"
#include "llm/llama_files.h"
#include "llm/llama_runner.h"
#include "llm/model_download.h"
#include "llm/model_folder.h"

namespace vk {

void registerModelCommands(CommandRegistry& registry, AppHandle& app) {
    registerModelCommands(registry, app.folders, app.events);
}

// The handlers outlive this call inside the registry. They copy `folders` but hold `events` by
// reference, so the hub must live as long as the download handler can run.
void registerModelCommands(CommandRegistry& registry, const AppFolders& folders, EventHub& events) {
    registry.add({"model_status", {}, Runs::OnMainThread, [folders](const CommandRequest&) {
                      // The status is read again on every call, so a download that has just
                      // finished shows in the next answer without any notification.
                      auto status = readModelStatus(folders.models(), bundledManifest());
                      if (!status) {
                          return CommandResult(Error{status.error()});
                      }
                      return CommandResult(CommandOutput::json(toJson(status.value())));
                  }});
    registry.add({"download_model",
                  {},
                  Runs::InBackground,
                  [folders, &events](const CommandRequest&) {
                      DownloadOptions options;
                      options.source = modelSourceOverride();
                      // Progress is emitted while download() is still running, on the command's
                      // background thread rather than the main one. A failure reaches pages twice:
                      // as a Failed progress event and as this command's error.
                      options.onProgress = [&events](const ModelProgress& progress) {
                          events.emitAll(kModelProgressEvent, toJson(progress));
                      };
                      ModelDownloader downloader(bundledManifest(), folders.models(),
                                                 std::move(options));
                      auto status = downloader.download();
                      if (!status) {
                          return CommandResult(Error{status.error()});
                      }
                      return CommandResult(CommandOutput::json(toJson(status.value())));
                  },
                  {},
                  Lane::LongWait});
    registry.add({"run_llama",
                  {{"prompt", ArgType::String},
                   {"schema", ArgType::String},
                   {"args", ArgType::StringArray},
                   {"prefixLength", ArgType::Integer, true},
                   {"draft", ArgType::String, true}},
                  Runs::InBackground,
                  [folders](const CommandRequest& r) {
                      // The fields not named here keep their defaults, among them the 180 second
                      // deadline and the lookup in the process environment.
                      LlamaRunnerSetup setup{bundledManifest(), folders.models(),
                                             folders.cacheSub(kLlamaFilesFolder)};
                      // Without this folder the runner would save no prefix states, and a
                      // request's prefixLength would bring no reuse between runs.
                      setup.prefixFolder = folders.cacheSub(kPrefixStatesFolder);
                      LlamaRequest request{r.args["prompt"].get<std::string>(),
                                           r.args["schema"].get<std::string>(),
                                           r.args["args"].get<std::vector<std::string>>()};
                      // An absent key and an explicit null mean the same: the field stays empty. A
                      // 0 is passed on as a value, and the request treats it as no prefix. `draft`
                      // below follows the same pattern, so an empty string there still counts as a
                      // given draft.
                      if (const auto it = r.args.find("prefixLength");
                          it != r.args.end() && !it->is_null()) {
                          request.prefixLength = it->get<std::int64_t>();
                      }
                      if (const auto it = r.args.find("draft");
                          it != r.args.end() && !it->is_null()) {
                          request.draft = it->get<std::string>();
                      }
                      auto output = LlamaRunner(std::move(setup)).run(request);
                      if (!output) {
                          return CommandResult(Error{output.error()});
                      }
                      return CommandResult(CommandOutput::json(std::move(output).value()));
                  },
                  {},
                  Lane::LongWait});
}

}  // namespace vk
