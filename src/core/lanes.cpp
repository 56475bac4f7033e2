// The lanes' stacks and their switches (ucontext), told to the sanitizers so
// that they follow a task from stack to stack.
#include "core/lanes.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVIK_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define TARVIK_TSAN_FIBERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVIK_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define TARVIK_TSAN_FIBERS 1
#endif

#ifdef TARVIK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef TARVIK_TSAN_FIBERS
#include <sanitizer/tsan_interface.h>
#endif

namespace tv {

struct Lanes::Lane {
    std::function<void()> task;
    ucontext_t context{};
    ucontext_t* back = nullptr;  // the owner's context while the lane runs
    void* stack = nullptr;
    std::size_t stackBytes = 0;  // with the guard page below it
    bool ended = false;
    int waitMs = -1;  // of the last pass
    const std::function<void(int)>* net = nullptr;
    std::exception_ptr failure;
#ifdef TARVIK_ASAN
    void* fakeStack = nullptr;
    const void* ownerBottom = nullptr;
    std::size_t ownerSize = 0;
#endif
#ifdef TARVIK_TSAN_FIBERS
    void* fiber = nullptr;
    void* ownerFiber = nullptr;
#endif

    ~Lane() {
        if (stack) ::munmap(stack, stackBytes);
#ifdef TARVIK_TSAN_FIBERS
        if (fiber) __tsan_destroy_fiber(fiber);
#endif
    }
};

namespace {

thread_local Lanes::Lane* tCurrent = nullptr;
thread_local Host::Clock::duration tQuiet{};

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

Lanes::Lanes(std::size_t stackBytes) : stackBytes_(stackBytes) {}

Lanes::~Lanes() = default;

std::size_t Lanes::running() const {
    return static_cast<std::size_t>(
        std::count_if(lanes_.begin(), lanes_.end(), [](const auto& l) { return !l->ended; }));
}

bool Lanes::inLane() {
    return tCurrent != nullptr;
}

void Lanes::start(std::function<void()> task) {
    auto lane = std::make_unique<Lane>();
    lane->task = std::move(task);
    // A page that is never mapped below the stack: an overflow faults at once
    // rather than writing over another lane's stack.
    const std::size_t page = pageSize();
    lane->stackBytes = (stackBytes_ + page - 1) / page * page + page;
    void* mem = ::mmap(nullptr, lane->stackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mem == MAP_FAILED) throw std::bad_alloc();
    lane->stack = mem;
    ::mprotect(mem, page, PROT_NONE);
    ::getcontext(&lane->context);
    lane->context.uc_stack.ss_sp = static_cast<char*>(mem) + page;
    lane->context.uc_stack.ss_size = lane->stackBytes - page;
    lane->context.uc_link = nullptr;
    ::makecontext(&lane->context, &Lanes::entry, 0);
#ifdef TARVIK_TSAN_FIBERS
    lane->fiber = __tsan_create_fiber(0);
#endif
    lanes_.push_back(std::move(lane));
}

void Lanes::entry() {
    Lane* lane = tCurrent;
#ifdef TARVIK_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &lane->ownerBottom, &lane->ownerSize);
#endif
    try {
        lane->task();
    } catch (...) {
        lane->failure = std::current_exception();
    }
    lane->task = nullptr;
    lane->ended = true;
    // The last switch: the lane's stack is never entered again.
#ifdef TARVIK_ASAN
    __sanitizer_start_switch_fiber(nullptr, lane->ownerBottom, lane->ownerSize);
#endif
#ifdef TARVIK_TSAN_FIBERS
    __tsan_switch_to_fiber(lane->ownerFiber, 0);
#endif
    ::setcontext(lane->back);
}

void Lanes::resume(Lane& lane) {
    ucontext_t owner;
    lane.back = &owner;
    lane.waitMs = -1;
    lane.net = nullptr;
    tCurrent = &lane;
#ifdef TARVIK_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, static_cast<char*>(lane.stack) + pageSize(),
                                   lane.stackBytes - pageSize());
#endif
#ifdef TARVIK_TSAN_FIBERS
    lane.ownerFiber = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(lane.fiber, 0);
#endif
    ::swapcontext(&owner, &lane.context);
#ifdef TARVIK_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    tCurrent = nullptr;
}

void Lanes::pass(int waitMs, const std::function<void(int)>* net) {
    Lane* lane = tCurrent;
    if (!lane) return;
    lane->waitMs = waitMs;
    lane->net = net;
#ifdef TARVIK_ASAN
    __sanitizer_start_switch_fiber(&lane->fakeStack, lane->ownerBottom, lane->ownerSize);
#endif
#ifdef TARVIK_TSAN_FIBERS
    __tsan_switch_to_fiber(lane->ownerFiber, 0);
#endif
    ::swapcontext(&lane->context, lane->back);
#ifdef TARVIK_ASAN
    __sanitizer_finish_switch_fiber(lane->fakeStack, &lane->ownerBottom, &lane->ownerSize);
#endif
}

Lanes::Turn Lanes::turn() {
    Turn t;
    t.waitMs = INT_MAX;
    // A lane started during the turn (by a task) runs at the next one. Each
    // turn begins one lane further on, so that none is always first to take
    // what the lanes share (a speed limit's bytes).
    const std::size_t n = lanes_.size();
    const std::size_t first = n > 0 ? rotation_++ % n : 0;
    for (std::size_t k = 0; k < n; ++k) {
        Lane& lane = *lanes_[(first + k) % n];
        if (lane.ended) continue;
        resume(lane);
        if (lane.failure) failure_ = std::exchange(lane.failure, nullptr);
        if (lane.ended) {
            t.allWaiting = false;  // the owner has work: the lane's place is free
            continue;
        }
        if (lane.waitMs < 0) {
            t.allWaiting = false;
        } else {
            t.waitMs = std::min(t.waitMs, lane.waitMs);
            if (lane.net && !t.net) t.net = lane.net;
        }
    }
    lanes_.erase(
        std::remove_if(lanes_.begin(), lanes_.end(), [](const auto& l) { return l->ended; }),
        lanes_.end());
    if (t.waitMs == INT_MAX) t.waitMs = 0;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return t;
}

void Lanes::sleep(Host& owner, const Turn& turn) {
    if (!turn.allWaiting || lanes_.empty()) return;
    if (turn.net) {
        (*turn.net)(turn.waitMs);
    } else {
        owner.idle(turn.waitMs);
    }
}

// --- the host of a lane

void LaneHost::yield() {
    if (!Lanes::inLane()) return owner_.yield();
    Lanes::pass();
}

void LaneHost::idle(int maxMs) {
    if (!Lanes::inLane()) return owner_.idle(maxMs);
    Lanes::pass(std::max(maxMs, 0));
}

Host::Clock::duration LaneHost::netWait(const std::function<void(int)>& sleep, int maxMs) {
    if (!Lanes::inLane()) return owner_.netWait(sleep, maxMs);
    const Clock::time_point t = now();
    const Clock::duration quiet = tQuiet;
    Lanes::pass(std::max(maxMs, 0), &sleep);
    return std::max(Clock::duration{}, (now() - t) - (tQuiet - quiet));
}

MsgResult LaneHost::message(const MsgBox& box) {
    const Clock::time_point t = now();
    MsgResult r = owner_.message(box);
    addQuietTime(now() - t);
    return r;
}

std::optional<std::string> LaneHost::input(const std::string& prompt, const std::string& title,
                                           const std::string& defaultText) {
    const Clock::time_point t = now();
    auto r = owner_.input(prompt, title, defaultText);
    addQuietTime(now() - t);
    return r;
}

Host::Clock::duration LaneHost::quietTime() {
    return tQuiet;
}

void LaneHost::addQuietTime(Clock::duration d) {
    tQuiet += d;
}

}  // namespace tv
