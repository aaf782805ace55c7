#pragma once
// LifeToken: lets a platform callback (an HTTP answer, a finished capture)
// that may arrive after its behaviour is gone find out that it is gone.
// A copy of a behaviour gets a token of its own, so a clone never keeps the
// original's callbacks alive.
#include <memory>

namespace lk {

class LifeToken {
public:
    LifeToken() : alive_(std::make_shared<char>()) {}
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }

    std::weak_ptr<char> watch() const { return alive_; }

private:
    std::shared_ptr<char> alive_;
};

} // namespace lk
