/*
 * Runs the life of a view controller: its view is made on first use, its place among parents and
 * children is kept, and appearance calls are issued in will and did pairs. Presentation forms a
 * second chain beside containment, with a strong link to the presented controller and a weak one
 * back. Presenting and dismissing change that chain and, if the views are in a window, wrap the
 * view changes in appearance transitions. Methods that call overridable hooks hold a reference to
 * the controller, since a hook may drop the last other one.
 */
#include "UIViewController.h"

#include <algorithm>

#include "UINavigationController.h"
#include "UIScreen.h"
#include "UITabBarController.h"
#include "UIWindow.h"

// view_ is set before viewDidLoad, so that hook may call view() freely. An override of loadView
// must use setView instead: calling view() while nothing is set would enter loadView again without
// end.
std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        auto keep = shared_from_this();
        loadView();
        // Covers an override of loadView that set no view, so callers still get one.
        if (!view_) view_ = UIView::make(UIScreen::mainScreen()->bounds());
        viewDidLoad();
    }
    return view_;
}

void UIViewController::loadView() {
    view_ = UIView::make(UIScreen::mainScreen()->bounds());
    view_->setBackgroundColor(UIColor::whiteColor());
}

void UIViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem()->setTitle(title);
    // A missing tab bar item is not created here; tabBarItem() gives it the current title when it
    // is first asked for.
    if (tabBarItem_) tabBarItem_->setTitle(title);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<UINavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<UITabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) return;
    if (auto old = child->parentViewController()) {
        // Adding a child that is already here keeps its position. One that belongs to another
        // parent is taken from there first, so it has a single parent.
        if (old.get() == this) return;
        child->removeFromParentViewController();
    }
    children_.push_back(child);
    child->parent_ = std::static_pointer_cast<UIViewController>(shared_from_this());
}

void UIViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    parent_.reset();
    if (!parent) return;
    // The parent's list may own the last reference, and the erase below would then destroy this
    // controller in mid-call.
    auto keep = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; }),
                   siblings.end());
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not report itself.
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(p)) return tab;
    return nullptr;
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Repeated calls do nothing: a begin is ignored during a transition or when the state is
    // already the wanted one. shown_ changes only at the end call.
    if (transition_ || shown_ == appearing) return;
    auto keep = shared_from_this();
    transition_ = true;
    appearing_ = appearing;
    if (appearing) viewWillAppear(animated);
    else viewWillDisappear(animated);
    transitionChildren_.clear();
    // The shown child is remembered, so the end call reaches the same child even if the container
    // switches in between.
    if (auto child = shownChild()) transitionChildren_.push_back(child);
    for (auto& child : transitionChildren_) child->beginAppearanceTransition(appearing, animated);
}

void UIViewController::endAppearanceTransition() {
    if (!transition_) return;
    auto keep = shared_from_this();
    transition_ = false;
    // Set before the did hooks, so isShown() already gives the new state inside them.
    shown_ = appearing_;
    if (appearing_) viewDidAppear(false);
    else viewDidDisappear(false);
    auto children = std::move(transitionChildren_);
    transitionChildren_.clear();
    for (auto& child : children) child->endAppearanceTransition();
}

namespace {
// Climbs parents first, then presenters, down to the controller at the base of the screen. It ends
// only at one that has neither.
std::shared_ptr<UIViewController> rootOf(std::shared_ptr<UIViewController> vc) {
    while (true) {
        if (auto p = vc->parentViewController()) vc = p;
        else if (auto presenter = vc->presentingViewController()) vc = presenter;
        else return vc;
    }
}
}  // namespace

void UIViewController::presentViewControllerAnimatedCompletion(const std::shared_ptr<UIViewController>& controller, bool animated,
                                                               std::function<void()> completion) {
    if (!controller) return;
    auto keep = shared_from_this();
    // From the base, the presented links lead up to the top. If R presents A and a child of A
    // presents C, the climb reaches R, the loop goes on to A, and A becomes the presenter of C.
    auto presenter = rootOf(std::static_pointer_cast<UIViewController>(shared_from_this()));
    while (presenter->presented_) presenter = presenter->presented_;
    if (presenter == controller) return;
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    // isViewLoaded is asked first, because view() would load a view just to look for its window.
    // Without a window the two controllers are linked and the completion runs, but no view is
    // added and no appearance call is made.
    std::shared_ptr<UIWindow> window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    if (window) {
        controller->view()->setFrame(window->bounds());
        // Both will calls come before the view is added and both did calls after it.
        presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
        window->addSubview(controller->view());
        presenter->endAppearanceTransition();
        controller->endAppearanceTransition();
    }
    if (completion) completion();
}

void UIViewController::dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion) {
    auto keep = shared_from_this();
    std::shared_ptr<UIViewController> presenter;
    if (presented_) {
        presenter = std::static_pointer_cast<UIViewController>(shared_from_this());
    } else {
        // The presentation may belong to a container, so the parents are searched for the nearest
        // controller that was presented.
        for (auto v = std::static_pointer_cast<UIViewController>(shared_from_this()); v; v = v->parentViewController())
            if (auto p = v->presentingViewController()) {
                presenter = p;
                break;
            }
    }
    if (!presenter || !presenter->presented_) {
        if (completion) completion();
        return;
    }
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto p = presenter->presented_; p; p = p->presented_) chain.push_back(p);
    bool onScreen = chain.front()->isViewLoaded() && chain.front()->view()->window();
    // Topmost first. If R presents A and A presents B, dismissing from R removes B, then A. The
    // chain holds strong references, which the resets of presented_ would otherwise take away.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& vc = *it;
        if (onScreen) vc->beginAppearanceTransition(false, animated);
        if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
        if (onScreen) vc->endAppearanceTransition();
        vc->presented_.reset();
        vc->presenting_.reset();
    }
    presenter->presented_.reset();
    // The presenter was told to disappear when it presented, so it appears again now, after the
    // covering views are gone.
    if (onScreen) presenter->appear(animated);
    if (completion) completion();
}
