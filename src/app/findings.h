#pragma once
// How the command line prints what `check` finds: "scene.json:12:7:
// Bg2/board3: error: ...", with the node's place in the scene file.
#include <cstdio>

#include "engine/scene_loader.h"
#include "platform/registry.h"

namespace lk::cli {

void print_finding(const LoadedScene& scene, const Finding& f, const char* prefix, std::FILE* to = stdout);
// "error: " or "warning: ".
const char* severity_prefix(const Finding& f);

} // namespace lk::cli
