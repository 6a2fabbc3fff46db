#pragma once

#include <functional>
#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/widgets/framework.h"

namespace platform {

// The indicator defaults of a timeline theme.
struct IndicatorThemeData {
  std::optional<ui::Color> color = {};
  std::optional<double> size = {};      // 15 when unset
  std::optional<double> position = {};  // the theme's indicatorPosition when unset
  bool operator==(const IndicatorThemeData&) const = default;
};

// The connector defaults of a timeline theme.
struct ConnectorThemeData {
  std::optional<ui::Color> color = {};
  std::optional<double> thickness = {};  // 2 when unset
  double indent = 0;
  double endIndent = 0;
  bool operator==(const ConnectorThemeData&) const = default;
};

// How the tiles of a timeline look: the colour of indicators and connectors, where the node
// column sits across a tile (0 at the start edge, 1 at the end), and where the indicator sits
// along its node (0 at the top, 1 at the bottom). Only vertical timelines are drawn.
struct TimelineThemeData {
  ui::Color color{0xFF2196F3};
  double nodePosition = 0.5;
  double indicatorPosition = 0.5;
  IndicatorThemeData indicatorTheme = {};
  ConnectorThemeData connectorTheme = {};
  bool operator==(const TimelineThemeData&) const = default;

  ui::Color indicatorColor() const { return indicatorTheme.color.value_or(color); }
  double indicatorSize() const { return indicatorTheme.size.value_or(15); }
  double resolvedIndicatorPosition() const {
    return indicatorTheme.position.value_or(indicatorPosition);
  }
  ui::Color connectorColor() const { return connectorTheme.color.value_or(color); }
  double connectorThickness() const { return connectorTheme.thickness.value_or(2.0); }
};

// Hands a TimelineThemeData down to the tiles, indicators and connectors below.
class TimelineTheme : public ui::InheritedWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    TimelineThemeData data = {};
    ui::WidgetPtr child = {};
  };
  explicit TimelineTheme(Args args);
  // The nearest theme's data, or the defaults.
  static TimelineThemeData of(ui::BuildContext& context);
  const TimelineThemeData& data() const { return data_; }
  bool updateShouldNotify(const ui::InheritedWidget& oldWidget) const override;

 private:
  TimelineThemeData data_;
};

// A ring: a circle of `size` with a border of `borderWidth` in `color` (the theme's by default)
// around `backgroundColor` (transparent by default).
class OutlinedDotIndicator : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::optional<double> size = {};
    std::optional<ui::Color> color = {};
    std::optional<ui::Color> backgroundColor = {};
    double borderWidth = 2.0;
    ui::WidgetPtr child = {};
  };
  explicit OutlinedDotIndicator(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  Args args_;
};

// A filled circle of `size` in `color` (the theme's by default).
class DotIndicator : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::optional<double> size = {};
    std::optional<ui::Color> color = {};
    ui::WidgetPtr child = {};
  };
  explicit DotIndicator(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  Args args_;
};

// A straight line along the node, `thickness` wide, filling the space it is given less the
// indents.
class SolidLineConnector : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::optional<double> thickness = {};
    std::optional<ui::Color> color = {};
    std::optional<double> indent = {};
    std::optional<double> endIndent = {};
  };
  explicit SolidLineConnector(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  Args args_;
};

// Which end of a node a connector is at.
enum class ConnectorType { start, end };

// One row of a timeline: the node (connector before the indicator, the indicator, connector
// after it) in a column `nodeWidth` wide (the indicator size by default) placed by the
// theme's node position, the contents after it and the opposite contents before it. The tile is
// as tall as its contents.
class TimelineTile : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    ui::WidgetPtr contents = {};
    ui::WidgetPtr oppositeContents = {};
    ui::WidgetPtr indicator = {};
    ui::WidgetPtr startConnector = {};
    ui::WidgetPtr endConnector = {};
    std::optional<double> nodeWidth = {};
    std::optional<double> nodePosition = {};
    std::optional<double> indicatorPosition = {};
  };
  explicit TimelineTile(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  Args args_;
};

// Builds the tiles of a timeline by index. The connector builder is asked for the start
// connector of every tile but the first and the end connector of every tile but the last.
struct TimelineTileBuilder {
  using IndexedBuilder = std::function<ui::WidgetPtr(ui::BuildContext&, int)>;
  using ConnectorBuilder = std::function<ui::WidgetPtr(ui::BuildContext&, int, ConnectorType)>;
  int itemCount = 0;
  IndexedBuilder contentsBuilder = {};
  IndexedBuilder oppositeContentsBuilder = {};
  IndexedBuilder indicatorBuilder = {};
  ConnectorBuilder connectorBuilder = {};

  // The tile at `index`.
  ui::WidgetPtr build(ui::BuildContext& context, int index) const;
};

// A vertical, scrollable list of timeline tiles under a theme; shrink-wrapped, it is as tall as
// its tiles (for use inside another scrolling view).
class Timeline : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::optional<TimelineThemeData> theme = {};
    std::optional<ui::EdgeInsets> padding = {};
    bool shrinkWrap = false;
    TimelineTileBuilder builder = {};
  };
  explicit Timeline(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  // Timeline.tileBuilder: the same, named as its callers write it.
  static std::shared_ptr<const Timeline> tileBuilder(Args args) {
    return ui::make<Timeline>(std::move(args));
  }
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace platform
