#pragma once
#include <string>
#include <vector>

#include "platform/services/app_services.h"
#include "platform/services/screenshot_kit.h"

namespace lk {

struct PngExport {
    TextureRef image;
    std::string path;
};

// Captures are blank textures of the current screen size; exports only record.
class HeadlessScreenshot : public ScreenshotKit {
public:
    explicit HeadlessScreenshot(AppServices& app) : app_(app) {}

    TextureRef capture_screen() override;
    bool export_png(TextureRef image, const std::string& path, std::string* error) override;

    int captures() const { return captures_; }
    const std::vector<PngExport>& exports() const { return exports_; }
    // For a copy of a game: the records of another.
    void copy_records(const HeadlessScreenshot& from) {
        captures_ = from.captures_;
        exports_ = from.exports_;
    }

private:
    AppServices& app_;
    int captures_ = 0;
    std::vector<PngExport> exports_;
};

} // namespace lk
