#pragma once
#include <functional>
#include <string>

#include "platform/texture.h"

namespace lk {

struct HttpResponse {
    int status = 0;              // HTTP status; 0 when no answer arrived
    bool network_error = false;  // no answer at all (offline, refused, timed out)
    std::string error;           // why it failed, empty on success
    std::string body;
};

class Http {
public:
    virtual ~Http() = default;
    // Fetches a URL; `done` runs later from the completion queue, never inside this call.
    virtual void get(const std::string& url, std::function<void(const HttpResponse&)> done) = 0;
    // Fetches and decodes an image; the texture is null when anything failed.
    virtual void get_image(const std::string& url,
                           std::function<void(TextureRef, const HttpResponse&)> done) = 0;
};

} // namespace lk
