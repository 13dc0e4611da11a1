#pragma once
// The manifest compiled into this build (src/llm/model.json). It is fixed at build time:
// nothing the shipped program reads at run time replaces it.
#include "llm/manifest.h"

namespace vk {

const Manifest& bundledManifest();

}  // namespace vk
