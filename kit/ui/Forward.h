#pragma once

// The kit's widgets and screens, declared for headers that only hold pointers to them.
namespace kit {
class ActivityIndicator;
class Button;
class Control;
class DatePicker;
class EditMenu;
class GestureRecognizer;
class ImageView;
class Label;
class LongPressGestureRecognizer;
class NavigationBar;
class NavigationController;
class PageControl;
class ScrollView;
class SegmentedControl;
class Switch;
class TableView;
class TableViewCell;
class TapGestureRecognizer;
class TextField;
class View;
class ViewController;
class Window;
}  // namespace kit
