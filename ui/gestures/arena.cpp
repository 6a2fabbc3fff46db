/*
 * Implements the per-pointer arenas: members join with add(), close() and rejections in a closed
 * arena try to settle it, and sweep() forces an outcome at pointer up. Every path that declares a
 * winner first moves the arena out of arenas_ and erases it, then calls acceptGesture and
 * rejectGesture, so a member that re-enters the manager from those callbacks finds the pointer
 * already settled.
 */
#include "ui/gestures/arena.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "ui/async/task_runner.h"

namespace ui {

// A default-constructed entry has no manager and does nothing.
void GestureArenaEntry::resolve(GestureDisposition disposition) {
  if (arena_) arena_->resolve(pointer_, member_, disposition);
}

GestureArenaManager::GestureArenaManager(TaskRunner* runner) : runner_(runner) {}

GestureArenaManager::~GestureArenaManager() = default;

GestureArenaEntry GestureArenaManager::add(int pointer, GestureArenaMember* member) {
  assert(member && "an arena member is needed");
  arenas_[pointer].members.push_back(member);
  return GestureArenaEntry(this, pointer, member);
}

void GestureArenaManager::close(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.isOpen = false;
  tryToResolve(pointer);
}

// A held arena only records the sweep; release() calls this again once the hold is lifted.
void GestureArenaManager::sweep(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  if (it->second.isHeld) {
    it->second.hasPendingSweep = true;
    return;
  }
  Arena arena = std::move(it->second);
  arenas_.erase(it);
  if (arena.members.empty()) return;
  arena.members.front()->acceptGesture(pointer);
  for (std::size_t i = 1; i < arena.members.size(); ++i) arena.members[i]->rejectGesture(pointer);
}

void GestureArenaManager::hold(int pointer) {
  if (auto it = arenas_.find(pointer); it != arenas_.end()) it->second.isHeld = true;
}

void GestureArenaManager::release(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.isHeld = false;
  if (it->second.hasPendingSweep) sweep(pointer);
}

// Pointers are collected first and resolved afterwards, since tryToResolve can erase arenas while
// the map is being walked; open arenas are left to settle at close().
void GestureArenaManager::forget(GestureArenaMember* member) {
  std::vector<int> touched;
  for (auto& [pointer, arena] : arenas_) {
    auto& members = arena.members;
    if (std::erase(members, member) > 0) touched.push_back(pointer);
    if (arena.eagerWinner == member) arena.eagerWinner = nullptr;
  }
  for (int pointer : touched) {
    auto it = arenas_.find(pointer);
    if (it != arenas_.end() && !it->second.isOpen) tryToResolve(pointer);
  }
}

void GestureArenaManager::resolve(int pointer, GestureArenaMember* member,
                                  GestureDisposition disposition) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;  // already resolved
  Arena& arena = it->second;
  if (std::find(arena.members.begin(), arena.members.end(), member) == arena.members.end()) {
    return;  // no longer competing
  }
  if (disposition == GestureDisposition::rejected) {
    std::erase(arena.members, member);
    if (arena.eagerWinner == member) arena.eagerWinner = nullptr;
    member->rejectGesture(pointer);
    // The arena is looked up again because rejectGesture may have changed or removed it, which
    // would leave the earlier reference dangling.
    if (auto again = arenas_.find(pointer); again != arenas_.end() && !again->second.isOpen) {
      tryToResolve(pointer);
    }
  } else if (arena.isOpen) {
    // Only the first acceptance in an open arena is kept; it wins when close() runs tryToResolve
    // with more than one member left.
    if (!arena.eagerWinner) arena.eagerWinner = member;
  } else {
    resolveInFavorOf(pointer, member);
  }
}

// Callers reach here only for closed arenas. For example, with members A and B, B rejecting leaves
// A alone, and A then wins by default.
void GestureArenaManager::tryToResolve(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena& arena = it->second;
  if (arena.members.size() == 1) {
    if (!runner_) {
      resolveByDefault(pointer);
      return;
    }
    // The weak pointer expires with the manager's alive_ flag, so a microtask that runs after the
    // manager is destroyed does nothing.
    std::weak_ptr<bool> alive = alive_;
    runner_->scheduleMicrotask([this, alive, pointer] {
      if (!alive.expired()) resolveByDefault(pointer);
    });
  } else if (arena.members.empty()) {
    arenas_.erase(it);
  } else if (arena.eagerWinner) {
    resolveInFavorOf(pointer, arena.eagerWinner);
  }
}

void GestureArenaManager::resolveByDefault(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;  // resolved meanwhile
  Arena arena = std::move(it->second);
  arenas_.erase(it);
  if (arena.members.empty()) return;
  // Members may have joined or left since; the first still there wins.
  arena.members.front()->acceptGesture(pointer);
  for (std::size_t i = 1; i < arena.members.size(); ++i) arena.members[i]->rejectGesture(pointer);
}

void GestureArenaManager::resolveInFavorOf(int pointer, GestureArenaMember* winner) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena arena = std::move(it->second);
  arenas_.erase(it);
  for (GestureArenaMember* member : arena.members) {
    if (member != winner) member->rejectGesture(pointer);
  }
  winner->acceptGesture(pointer);
}

}  // namespace ui
