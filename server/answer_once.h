#pragma once

#include "reply.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <utility>

namespace vintor::server {

/// A waiting request's answer, given exactly once from whichever thread comes first: the work
/// that produced its result, or the deadline watch.
template <class Outcome> class AnswerOnce {
public:
    using Clock = std::chrono::steady_clock;
    using Deliver = std::function<void(Outcome)>;

    explicit AnswerOnce(Deliver deliver, Clock::time_point arrived = Clock::now())
        : deliver(std::move(deliver)), arrivedAt(arrived) {}
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;

    Clock::time_point arrived() const { return arrivedAt; }
    /// Whether the request has waited as long as any may.
    bool overdue(Clock::time_point now) const { return now - arrivedAt >= answerDeadline; }
    bool given() const { return answered.load(); }

    /// Answers with `outcome` unless someone has already answered; false then.
    bool give(Outcome outcome) {
        Deliver delivering = take();
        if (!delivering) {
            return false;
        }
        delivering(std::move(outcome));
        return true;
    }

    /// Takes the right to answer, and with it the deliverer, for work that answers later;
    /// empty when someone has already answered.
    Deliver take() {
        if (answered.exchange(true)) {
            return {};
        }
        // Let go of what the deliverer holds (a client's session) at once, not when the
        // deadline watch next passes.
        return std::exchange(deliver, {});
    }

private:
    Deliver deliver;
    const Clock::time_point arrivedAt;
    std::atomic<bool> answered{false};
};

} // namespace vintor::server
