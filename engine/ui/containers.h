// containers.h: controls that place their children: vertical and horizontal boxes with
// separation and stretch ratios, a grid with columns, margins, centring, a panel behind the
// children, and a flow that wraps children into lines. Each lays out its visible Control
// children from their minimum sizes and size flags (Fill, Expand, shrink to begin, centre or
// end) in every layout pass; a child's own anchors do not apply inside a container.
// Theme constants (in view units): "separation" (BoxContainer), "h_separation" and
// "v_separation" (GridContainer, FlowContainer), "margin_left/top/right/bottom"
// (MarginContainer); styles: "panel" (PanelContainer, Panel). Main thread only.
#pragma once
#include <vector>

#include "engine/ui/control.h"

class Container : public Control {
public:
    using Control::Control;
    const char* get_class_name() const override { return "Container"; }
    const char* get_theme_type() const override { return "Container"; }
    // Puts a child into a cell, honouring its size flags and minimum size.
    void fit_child_in_rect(Control* child, const CanvasRect& rect);

protected:
    bool is_container() const override { return true; }
    std::vector<Control*> visible_children() const;
    static void set_child_rect(Control* child, glm::vec2 position, glm::vec2 size);
};

enum class BoxAlignment { Begin, Center, End };

class BoxContainer : public Container {
public:
    explicit BoxContainer(bool vertical = false) : vertical_(vertical) { set_mouse_filter(MouseFilter::Pass); }
    const char* get_class_name() const override { return "BoxContainer"; }
    const char* get_theme_type() const override { return vertical_ ? "VBoxContainer" : "HBoxContainer"; }
    const char* get_theme_fallback_type() const override { return "BoxContainer"; }
    void set_vertical(bool v) { vertical_ = v; update_minimum_size(); }
    bool is_vertical() const { return vertical_; }
    // Where children go when none expands.
    void set_alignment(BoxAlignment a) {
        alignment_ = a;
        queue_layout();
    }
    glm::vec2 get_minimum_size() const override;

protected:
    void sort_children() override;

private:
    bool vertical_;
    BoxAlignment alignment_ = BoxAlignment::Begin;
};

class VBoxContainer : public BoxContainer {
public:
    VBoxContainer() : BoxContainer(true) {}
    const char* get_class_name() const override { return "VBoxContainer"; }
};

class HBoxContainer : public BoxContainer {
public:
    HBoxContainer() : BoxContainer(false) {}
    const char* get_class_name() const override { return "HBoxContainer"; }
};

class GridContainer : public Container {
public:
    GridContainer() { set_mouse_filter(MouseFilter::Pass); }
    const char* get_class_name() const override { return "GridContainer"; }
    const char* get_theme_type() const override { return "GridContainer"; }
    void set_columns(int columns) { columns_ = columns < 1 ? 1 : columns; update_minimum_size(); }
    int get_columns() const { return columns_; }
    glm::vec2 get_minimum_size() const override;

protected:
    void sort_children() override;

private:
    int columns_ = 1;
};

class MarginContainer : public Container {
public:
    MarginContainer() { set_mouse_filter(MouseFilter::Pass); }
    const char* get_class_name() const override { return "MarginContainer"; }
    const char* get_theme_type() const override { return "MarginContainer"; }
    // Sets the four margin constants as overrides.
    void set_margins(float left, float top, float right, float bottom);
    void set_margin_all(float m) { set_margins(m, m, m, m); }
    glm::vec2 get_minimum_size() const override;

protected:
    void sort_children() override;
};

class CenterContainer : public Container {
public:
    CenterContainer() { set_mouse_filter(MouseFilter::Pass); }
    const char* get_class_name() const override { return "CenterContainer"; }
    const char* get_theme_type() const override { return "CenterContainer"; }
    glm::vec2 get_minimum_size() const override;

protected:
    void sort_children() override;
};

class PanelContainer : public Container {
public:
    const char* get_class_name() const override { return "PanelContainer"; }
    const char* get_theme_type() const override { return "PanelContainer"; }
    glm::vec2 get_minimum_size() const override;

protected:
    void sort_children() override;
    void on_draw(Canvas& canvas) override;
};

// Children in lines left to right, a new line when the next one does not fit the width.
class FlowContainer : public Container {
public:
    FlowContainer() { set_mouse_filter(MouseFilter::Pass); }
    const char* get_class_name() const override { return "FlowContainer"; }
    const char* get_theme_type() const override { return "FlowContainer"; }
    // Width: the widest child; height: the lines at the present width.
    glm::vec2 get_minimum_size() const override;

protected:
    void sort_children() override;

private:
    // Places (when `place`) and returns the height used at `width`.
    float flow(float width, bool place);
};

// A plain panel: draws its "panel" style over its rectangle.
class Panel : public Control {
public:
    const char* get_class_name() const override { return "Panel"; }
    const char* get_theme_type() const override { return "Panel"; }

protected:
    void on_draw(Canvas& canvas) override;
};
