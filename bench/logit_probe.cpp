// Where two answers to one prompt part, the model's scores for each one's next token: the
// evidence that a checked answer differs from plain decoding only through a tie. The prompt
// is evaluated as a run from a saved prefix state evaluates it (the shared prefix, then the
// rest), and the tokens both answers share after it twice: one at a time, as plain decoding
// feeds them, and in one batch, as a check of a draft does. At the parting the raw logits of
// the two answers' tokens are printed with the five highest, for each way. Built by
// bench/capture-speed.sh against the inference program's pinned source and its libraries.
//   logit_probe MODEL PREFIX_FILE PROMPT_FILE ANSWER_A_FILE ANSWER_B_FILE THREADS
//     -> one JSON line: {"at":K,"a":{token,piece},"b":{...},"single":{...},"batch":{...}}
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common.h"
#include "ggml-backend.h"
#include "llama.h"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string jsonString(const std::string& text) {
    std::ostringstream out;
    out << '"';
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out << buffer;
        } else {
            out << c;
        }
    }
    out << '"';
    return out.str();
}

struct ModelDeleter {
    void operator()(llama_model* model) const { llama_model_free(model); }
};
struct ContextDeleter {
    void operator()(llama_context* ctx) const { llama_free(ctx); }
};

// Decodes `tokens` from position 0 in pieces: up to `prefix`, then up to `prompt`, then the
// rest one at a time when `single` or in one batch; returns the logits after the last one.
std::vector<float> logitsAfter(llama_model* model, int threads,
                               const std::vector<llama_token>& tokens, std::size_t prefix,
                               std::size_t prompt, bool single) {
    auto params = llama_context_default_params();
    params.n_ctx = 8192;
    params.n_threads = threads;
    params.n_threads_batch = threads;
    std::unique_ptr<llama_context, ContextDeleter> ctx(llama_init_from_model(model, params));
    if (!ctx) {
        throw std::runtime_error("cannot make a context");
    }
    const std::size_t batch = llama_n_batch(ctx.get());
    std::vector<llama_token> copy(tokens);
    const auto decode = [&](std::size_t from, std::size_t to, std::size_t step) {
        for (std::size_t at = from; at < to; at += step) {
            const auto n = static_cast<int32_t>(std::min(step, to - at));
            if (llama_decode(ctx.get(), llama_batch_get_one(copy.data() + at, n)) != 0) {
                throw std::runtime_error("decoding failed");
            }
        }
    };
    decode(0, prefix, batch);
    decode(prefix, prompt, batch);
    decode(prompt, copy.size(), single ? 1 : batch);
    const float* logits = llama_get_logits_ith(ctx.get(), -1);
    const int vocab = llama_vocab_n_tokens(llama_model_get_vocab(model));
    return std::vector<float>(logits, logits + vocab);
}

std::string scores(const llama_vocab* vocab, const std::vector<float>& logits, llama_token a,
                   llama_token b) {
    std::vector<llama_token> order(logits.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<llama_token>(i);
    }
    std::partial_sort(order.begin(), order.begin() + 5, order.end(),
                      [&](llama_token x, llama_token y) { return logits[x] > logits[y]; });
    std::ostringstream out;
    out << "{\"a\":" << logits[a] << ",\"b\":" << logits[b]
        << ",\"gap\":" << (logits[a] - logits[b]) << ",\"top\":[";
    for (int i = 0; i < 5; ++i) {
        out << (i ? "," : "") << "[" << jsonString(common_token_to_piece(vocab, order[i])) << ","
            << logits[order[i]] << "]";
    }
    out << "]}";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "Usage: logit_probe MODEL PREFIX_FILE PROMPT_FILE ANSWER_A_FILE ANSWER_B_FILE "
                     "THREADS\n";
        return 2;
    }
    llama_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    ggml_backend_load_all();
    llama_backend_init();
    auto modelParams = llama_model_default_params();
    std::unique_ptr<llama_model, ModelDeleter> model(
        llama_model_load_from_file(argv[1], modelParams));
    if (!model) {
        std::cerr << "cannot load the model\n";
        return 1;
    }
    const llama_vocab* vocab = llama_model_get_vocab(model.get());
    const int threads = std::stoi(argv[6]);
    // The prompt and each answer tokenized as one text, as the program reads the prompt and
    // as the answer's tokens follow it, so no token is split at the prompt's end.
    const std::string prompt = readFile(argv[3]);
    const auto promptTokens = common_tokenize(vocab, prompt, true, true);
    const auto prefixTokens = common_tokenize(vocab, readFile(argv[2]), true, true);
    std::size_t reused = 0;  // what a saved state of the prefix gives a run of this prompt
    while (reused < prefixTokens.size() && reused < promptTokens.size() &&
           prefixTokens[reused] == promptTokens[reused]) {
        ++reused;
    }
    const auto a = common_tokenize(vocab, prompt + readFile(argv[4]), true, true);
    const auto b = common_tokenize(vocab, prompt + readFile(argv[5]), true, true);
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    if (at == a.size() || at == b.size()) {
        std::cerr << "one answer's tokens begin the other's: no parting token\n";
        return 1;
    }
    const std::vector<llama_token> tokens(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at));
    const std::size_t promptEnd = std::min(at, promptTokens.size());
    const std::size_t answered = at - promptEnd;
    try {
        const auto single =
            logitsAfter(model.get(), threads, tokens, std::min(reused, promptEnd), promptEnd, true);
        const auto batch = logitsAfter(model.get(), threads, tokens, std::min(reused, promptEnd),
                                       promptEnd, false);
        std::cout << "{\"at\":" << answered << ",\"a\":{\"token\":" << a[at]
                  << ",\"piece\":" << jsonString(common_token_to_piece(vocab, a[at]))
                  << "},\"b\":{\"token\":" << b[at]
                  << ",\"piece\":" << jsonString(common_token_to_piece(vocab, b[at]))
                  << "},\"single\":" << scores(vocab, single, a[at], b[at])
                  << ",\"batch\":" << scores(vocab, batch, a[at], b[at]) << "}\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
