/*
 * Builds the app's root as a Theme, then a DefaultTextStyle, then an IconTheme, then a HomeScope
 * around a Navigator. The route factory made in the constructor answers "/" with a page route
 * whose builder reads home from the nearest HomeScope. Rebuilding the app with a new home
 * therefore notifies that existing route instead of creating a new one. Any other name goes to
 * onGenerateRoute, or gets nullptr.
 */
#include "ui/material/material_app.h"

#include "ui/material/page.h"
#include "ui/material/theme.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

// Hands the app's current home to its first route, so a new home shows without a new route.
class HomeScope : public InheritedWidget {
 public:
  HomeScope(WidgetPtr home, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)), home_(std::move(home)) {}
  const WidgetPtr& home() const { return home_; }
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override {
    // Compares pointers, so a newly made home notifies the route even if it equals the old one.
    return static_cast<const HomeScope&>(oldWidget).home_ != home_;
  }

 private:
  WidgetPtr home_;
};

}  // namespace

MaterialApp::MaterialApp(Args args) : StatelessWidget(args.key), args_(std::move(args)) {
  RouteFactory more = args_.onGenerateRoute;
  bool hasHome = args_.home != nullptr;
  // Captures only whether there is a home, never the home itself, so the factory never holds an
  // outdated home.
  routeFactory_ = [more, hasHome](const RouteSettings& settings) -> RoutePtr {
    if (settings.name == "/" && hasHome) {
      return MaterialPageRoute::make({
          .builder = [](BuildContext& context) -> WidgetPtr {
            const auto* scope = context.dependOnInheritedWidgetOfExactType<HomeScope>();
            // Yields nullptr when no HomeScope is above the route.
            return scope ? scope->home() : nullptr;
          },
          .settings = settings,
      });
    }
    return more ? more(settings) : nullptr;
  };
}

WidgetPtr MaterialApp::build(BuildContext&) const {
  // Without a theme argument, the theme comes from ThemeData::fallback().
  const ThemeData& theme = args_.theme ? *args_.theme : ThemeData::fallback();
  return make<Theme>({
      .data = theme,
      .child = make<DefaultTextStyle>({
          .style = theme.textTheme.bodyMedium,
          .child = make<IconTheme>({
              .data = theme.iconTheme,
              .child = std::make_shared<const HomeScope>(
                  args_.home,
                  make<Navigator>({.initialRoute = "/", .onGenerateRoute = routeFactory_})),
          }),
      }),
  });
}

}  // namespace ui
