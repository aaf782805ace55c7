#pragma once
// Everything the game may ask of the device, handed to it by the back end.
// The pointers do not own; the back end keeps the services alive for the
// whole run.
#include "platform/completion_queue.h"
#include "platform/services/app_services.h"
#include "platform/services/audio_out.h"
#include "platform/services/host_page.h"
#include "platform/services/http.h"
#include "platform/services/mobile_kit.h"
#include "platform/services/platform_kind.h"
#include "platform/services/screenshot_kit.h"
#include "platform/services/storage.h"
#include "platform/services/url_opener.h"
#include "platform/services/web_view.h"

namespace lk {

struct Platform {
    PlatformKind kind = PlatformKind::Desktop;
    Storage* storage = nullptr;
    UrlOpener* url_opener = nullptr;
    AppServices* app = nullptr;
    Http* http = nullptr;
    HostPage* host_page = nullptr;
    MobileKit* kit = nullptr;
    WebView* web_view = nullptr;
    ScreenshotKit* screenshot = nullptr;
    AudioOut* audio = nullptr;
    CompletionQueue* completions = nullptr;
};

} // namespace lk
