#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/widgets/framework.h"

namespace ui {

class OverlayState;
class OverlayEntryState;

// One layer of an Overlay: a builder, and whether it hides what is below it (opaque) and keeps
// its state while hidden (maintainState). Held by shared_ptr; an entry is in at most one overlay.
class OverlayEntry : public std::enable_shared_from_this<OverlayEntry> {
 public:
  struct Args {
    std::function<WidgetPtr(BuildContext&)> builder = {};
    bool opaque = false;
    bool maintainState = false;
  };
  explicit OverlayEntry(Args args);
  static std::shared_ptr<OverlayEntry> make(Args args) {
    return std::make_shared<OverlayEntry>(std::move(args));
  }

  bool opaque() const { return opaque_; }
  void setOpaque(bool opaque);
  bool maintainState() const { return maintainState_; }
  void setMaintainState(bool maintainState);
  bool mounted() const { return state_ != nullptr; }

  // Rebuilds this entry's widget in the next frame.
  void markNeedsBuild();
  // Takes this entry out of its overlay.
  void remove();

  WidgetPtr build(BuildContext& context) const { return builder_(context); }

 private:
  friend class OverlayState;
  friend class OverlayEntryState;
  std::function<WidgetPtr(BuildContext&)> builder_;
  bool opaque_;
  bool maintainState_;
  OverlayState* overlay_ = nullptr;
  OverlayEntryState* state_ = nullptr;
};

using OverlayEntryPtr = std::shared_ptr<OverlayEntry>;

// A stack of entries painted bottom to top. Entries under the topmost opaque one are offstage:
// kept (state, no paint, no hits) when they maintain state, not built at all otherwise.
class Overlay : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::vector<OverlayEntryPtr> initialEntries = {};
  };
  explicit Overlay(Args args);
  std::unique_ptr<StateBase> createState() const override;
  const std::vector<OverlayEntryPtr>& initialEntries() const { return initialEntries_; }

  // The nearest overlay above `context` (asserted to exist).
  static OverlayState& of(BuildContext& context);
  static OverlayState* maybeOf(BuildContext& context);

 private:
  std::vector<OverlayEntryPtr> initialEntries_;
};

class OverlayState : public State<Overlay> {
 public:
  // Inserts `entry` above `above` (on top when null).
  void insert(const OverlayEntryPtr& entry, const OverlayEntry* above = nullptr);
  void insertAll(const std::vector<OverlayEntryPtr>& entries, const OverlayEntry* above = nullptr);
  // Puts the entries in the given order (entries not listed stay, below).
  void rearrange(const std::vector<OverlayEntryPtr>& newEntries);
  const std::vector<OverlayEntryPtr>& entries() const { return entries_; }

  void initState() override;
  void dispose() override;
  WidgetPtr build(BuildContext& context) override;

 private:
  friend class OverlayEntry;
  void removeEntry(OverlayEntry& entry);
  void didChangeEntryOpacity();

  std::vector<OverlayEntryPtr> entries_;
};

}  // namespace ui
