#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/completion_queue.h"
#include "platform/services/http.h"

namespace lk {

// Answers requests from a table the test fills. Each queued answer serves
// the next request of its URL; a URL with none left gets a network error.
class HeadlessHttp : public Http {
public:
    explicit HeadlessHttp(CompletionQueue& completions) : completions_(completions) {}

    void answer(const std::string& url, int status, std::string body);
    void answer_error(const std::string& url, std::string error = "network error");

    void get(const std::string& url, std::function<void(const HttpResponse&)> done) override;
    void get_image(const std::string& url,
                   std::function<void(TextureRef, const HttpResponse&)> done) override;

    // Every URL asked for, in order, images included.
    const std::vector<std::string>& requests() const { return requests_; }
    // Answers still waiting for a request.
    std::size_t queued_answers(const std::string& url) const;
    // For a copy of a game: the queued answers and the requests of another.
    void copy_records(const HeadlessHttp& from) {
        answers_ = from.answers_;
        requests_ = from.requests_;
    }

private:
    HttpResponse take_answer(const std::string& url);

    CompletionQueue& completions_;
    std::map<std::string, std::deque<HttpResponse>> answers_;
    std::vector<std::string> requests_;
};

} // namespace lk
