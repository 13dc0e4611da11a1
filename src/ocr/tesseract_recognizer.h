#pragma once
// Recognition with Tesseract through its C++ API. Each worker thread keeps one initialised
// engine (initialising one costs tens of milliseconds) and resets its settings on every
// call; the engine is set up again when the language data folder or languages change.
#include "base/folders.h"
#include "ocr/text_recognizer.h"

namespace vk {

class TesseractRecognizer final : public TextRecognizer {
  public:
    explicit TesseractRecognizer(EnvLookup env = processEnv) : env_(std::move(env)) {}

    // Limits Tesseract's OpenMP work to the calling thread for the rest of the thread's
    // life: on a small machine its extra threads slow recognition down several times.
    // Only this thread is affected, and nothing is passed on to child processes.
    Result<std::vector<SourceLine>> recognize(const Image& image) override;

  private:
    EnvLookup env_;
};

}  // namespace vk
