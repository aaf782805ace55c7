/*
 * Serves requests from a queue of prepared answers per URL. The answer functions fill it,
 * take_answer() logs the request and removes the oldest entry, and both get functions post the
 * result to the completion queue. A callback therefore runs when that queue is drained, not inside
 * the request.
 */
#include "backends/headless/headless_http.h"

#include <memory>
#include <utility>

#include "engine/image_size.h"

namespace lk {

void HeadlessHttp::answer(const std::string& url, int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    // 204 leaves the error empty, while 404 gives "HTTP 404" with network_error not set.
    if (status < 200 || status > 299) response.error = "HTTP " + std::to_string(status);
    answers_[url].push_back(std::move(response));
}

void HeadlessHttp::answer_error(const std::string& url, std::string error) {
    HttpResponse response;
    response.network_error = true;
    response.error = std::move(error);
    answers_[url].push_back(std::move(response));
}

std::size_t HeadlessHttp::queued_answers(const std::string& url) const {
    auto it = answers_.find(url);
    return it == answers_.end() ? 0 : it->second.size();
}

HttpResponse HeadlessHttp::take_answer(const std::string& url) {
    // Logged before the lookup, so a request without an answer is recorded too.
    requests_.push_back(url);
    auto it = answers_.find(url);
    if (it == answers_.end() || it->second.empty()) {
        HttpResponse response;
        response.network_error = true;
        response.error = "no answer for " + url;
        return response;
    }
    HttpResponse response = std::move(it->second.front());
    it->second.pop_front();
    // Drops the emptied queue; `it` is invalid from here on.
    if (it->second.empty()) answers_.erase(it);
    return response;
}

void HeadlessHttp::get(const std::string& url, std::function<void(const HttpResponse&)> done) {
    HttpResponse response = take_answer(url);
    // Without a callback the request still counts and still uses up its answer.
    if (!done) return;
    completions_.post([done = std::move(done), response = std::move(response)] { done(response); });
}

void HeadlessHttp::get_image(const std::string& url,
                             std::function<void(TextureRef, const HttpResponse&)> done) {
    HttpResponse response = take_answer(url);
    TextureRef image;
    // A failed response keeps its own error and its body is not examined; the image stays null.
    if (response.error.empty()) {
        auto header = image_header(response.body);
        // Width and height come from the header alone, and the size limit is applied before a
        // texture is made.
        if (header && !image_size_allowed(header->size)) {
            response.error = "picture too large: " + url;
        } else if (header) {
            // Carries only size and source; no pixels are decoded here.
            image = std::make_shared<Texture>();
            image->width = header->size.width;
            image->height = header->size.height;
            image->source = url;
        } else {
            response.error = "not a PNG or JPEG image: " + url;
        }
    }
    if (!done) return;
    completions_.post([done = std::move(done), image = std::move(image), response = std::move(response)] {
        done(image, response);
    });
}

} // namespace lk
