#pragma once

#include <map>
#include <memory>
#include <vector>

namespace ui {

class TaskRunner;

// Whether a gesture recognizer claims a pointer or gives it up.
enum class GestureDisposition { accepted, rejected };

// A competitor in a gesture arena: told once per pointer whether it won or lost.
class GestureArenaMember {
 public:
  virtual ~GestureArenaMember() = default;
  virtual void acceptGesture(int pointer) = 0;
  virtual void rejectGesture(int pointer) = 0;
};

class GestureArenaManager;

// A member's ticket in one pointer's arena, with which it declares itself.
class GestureArenaEntry {
 public:
  GestureArenaEntry() = default;
  GestureArenaEntry(GestureArenaManager* arena, int pointer, GestureArenaMember* member)
      : arena_(arena), pointer_(pointer), member_(member) {}

  // Accepts or rejects the pointer for this member.
  void resolve(GestureDisposition disposition);
  int pointer() const { return pointer_; }

 private:
  GestureArenaManager* arena_ = nullptr;
  int pointer_ = 0;
  GestureArenaMember* member_ = nullptr;
};

// Decides which recognizer gets each pointer. The recognizers hit by a down join its arena,
// which closes once the down has been dispatched. Members then reject or accept: the last one
// left wins, and an acceptance in a closed arena wins outright (in an open one it wins at
// closing). When the pointer goes up, a sweep gives the arena to its first member, unless a
// member holds it open (a double tap waiting for its second tap) until it is released.
class GestureArenaManager {
 public:
  // With a runner, a lone survivor wins in a microtask (after the current event's dispatch),
  // without one at once.
  explicit GestureArenaManager(TaskRunner* runner = nullptr);
  ~GestureArenaManager();
  GestureArenaManager(const GestureArenaManager&) = delete;
  GestureArenaManager& operator=(const GestureArenaManager&) = delete;

  // Adds `member` to the arena of `pointer`, opening one if needed.
  GestureArenaEntry add(int pointer, GestureArenaMember* member);
  // Stops new members joining and resolves the arena if it can.
  void close(int pointer);
  // Forces a resolution: the first member wins, the others lose.
  void sweep(int pointer);
  // Postpones sweeping until release().
  void hold(int pointer);
  // Undoes hold(), sweeping now if a sweep was postponed.
  void release(int pointer);
  // Takes `member` out of every arena without telling it (it is going away). The remaining
  // members may then win.
  void forget(GestureArenaMember* member);

  bool hasArena(int pointer) const { return arenas_.contains(pointer); }

 private:
  friend class GestureArenaEntry;
  struct Arena {
    std::vector<GestureArenaMember*> members;
    bool isOpen = true;
    bool isHeld = false;
    bool hasPendingSweep = false;
    GestureArenaMember* eagerWinner = nullptr;
  };

  void resolve(int pointer, GestureArenaMember* member, GestureDisposition disposition);
  void tryToResolve(int pointer);
  void resolveByDefault(int pointer);
  void resolveInFavorOf(int pointer, GestureArenaMember* winner);

  TaskRunner* runner_;
  std::map<int, Arena> arenas_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
