// The view's markup search: Find over the texts, note contents and entity names of every user's
// elements, Next Element through all of them, the zoom to one element that both share with the
// markup list pane, and consolidation, which copies elements of other users into the active one.
#include <cstdio>
#include <cstdlib>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/number_conversions.h"
#include "control/core/text_match.h"
#include "control/markup/markup_entity.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

constexpr int kScopeTexts = 1, kScopeNotes = 2, kScopeNames = 4;
namespace type = markup_type;
namespace subtype = markup_subtype;
// The margin around a shown element, in parts of its size; icons and notes are small, so they are
// shown with their surroundings.
constexpr double kMargin = 0.3, kIconMargin = 3.0;
// The markup text commands of consolidation.
constexpr int kCopyElement = 1, kHitTest = 2, kActiveUser = 3, kElementLayer = 4;
// The status texts of a pick that found nothing, and of a pick of one's own element.
constexpr int kNothingPickedMessage = 159, kOwnElementSection = 74, kOwnElementText = 74;

// Texts, notes and dimensions carry a text the user wrote; the note's (and the horizontal
// dimension's) belongs to the note contents.
bool HasSearchableText(const MarkupElementProperties& p) {
  return p.Type == type::kText || p.Type == type::kLinkIcon ||
         (p.Type == type::kArrow && p.SubType >= subtype::kDistance && p.SubType <= subtype::kVertical) ||
         (p.Type == type::kPolyline && p.SubType == subtype::kAreaMeasure);
}

// The element's box widened by `margin` of its size on every side; false for a box of no size.
bool WidenedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double margin, RECT* box) {
  const double w = static_cast<double>(x2) - x1, h = static_cast<double>(y2) - y1;
  box->left = TruncToInt(x1 - margin * w);
  box->right = TruncToInt(x2 + margin * w);
  box->top = TruncToInt(y1 - margin * h);
  box->bottom = TruncToInt(y2 + margin * h);
  return box->right != box->left || box->bottom != box->top;
}

std::string CreatorStatus(CMarkupFacade& facade, int32_t handle, int layer) {
  std::string creator;
  facade.GetElementCreator(handle, &creator);
  char line[160];
  std::snprintf(line, sizeof line, "%.100s, Layer : %d", creator.c_str(), layer);
  return line;
}

}  // namespace

bool CPanorelView::IsMarkupSearchCommand(UINT id) {
  return id == kCmdFindMarkup || id == kCmdNextElement || id == kCmdConsolidateLayers ||
         id == kCmdConsolidateOptions || id == kCmdPickEntities;
}

bool CPanorelView::OnMarkupSearchCommand(UINT id) {
  switch (id) {
    case kCmdFindMarkup: OnFindMarkup(); break;
    case kCmdNextElement: OnNextElement(); break;
    case kCmdConsolidateLayers:
      if (const auto& open = GetViewServices().markup_dialog) open(State, this, MarkupDialog::kConsolidateLayers, {});
      RedrawAll();
      break;
    case kCmdConsolidateOptions:
      if (const auto& open = GetViewServices().markup_dialog) open(State, this, MarkupDialog::kConsolidationOptions, {});
      break;
    case kCmdPickEntities:
      if (MouseMode == kModePickEntities) {
        MouseMode = kModeNone;
        ModeCursor = nullptr;
      } else {
        ResetMouseMode();
        MouseMode = kModePickEntities;
      }
      break;
    default: return false;
  }
  return true;
}

bool CPanorelView::OnMarkupSearchUpdate(UINT id, CCmdUI* cmd) {
  const bool admin = IsMarkupMode() && State->AdministratorMode;
  int16_t users = 0;
  if (admin && State->Facade) State->Facade->GetUserCount(&users);
  switch (id) {
    case kCmdFindMarkup:
    case kCmdNextElement: cmd->Enable(HasMarkupElements() && !BlockDisplay); break;
    case kCmdConsolidateLayers: cmd->Enable(admin && users > 1); break;
    case kCmdConsolidateOptions: cmd->Enable(admin); break;
    case kCmdPickEntities:
      cmd->Enable(admin && users >= 2);
      cmd->SetCheck(MouseMode == kModePickEntities);
      break;
    default: return false;
  }
  return true;
}

void CPanorelView::OnFindMarkup() {
  if (!State || !State->Facade) return;
  const auto& ask = GetViewServices().find_markup_dialog;
  MarkupFindSettings settings{FindMarkupText, FindMatchCase, FindMatchWord, State->MarkupFindScope};
  if (!ask || !ask(State, this, &settings)) return;
  FindUser = FindElement = 0;
  FindMatchCase = settings.MatchCase;
  FindMatchWord = settings.MatchWord;
  FindMarkupText = settings.Text;
  State->MarkupFindScope = settings.Scope & (kScopeTexts | kScopeNotes | kScopeNames);
  FindMarkupElement();
}

bool CPanorelView::FindMarkupElement() {
  if (!State || !State->Facade) return false;
  CMarkupFacade& facade = *State->Facade;
  const int scope = State->MarkupFindScope;
  auto matches = [this](const std::string& text) {
    return MatchText(FindMarkupText, FindMatchCase, FindMatchWord, text);
  };
  int16_t users = 0;
  facade.GetUserCount(&users);
  for (int user = FindUser < 0 ? 0 : FindUser; user < users; ++user) {
    int32_t count = 0;
    facade.GetElementCount(static_cast<int32_t>(user), &count);
    // The element index counts only in the user the last hit was in.
    for (int32_t index = user == FindUser ? FindElement : 0; index < count; ++index) {
      int32_t handle = 0;
      MarkupElementProperties properties;
      if (facade.GetElementByIndex(user, index, &handle, &properties) != S_OK) continue;
      int32_t deleted = 0;
      facade.IsElementDeleted(handle, &deleted);
      if (deleted) continue;
      bool found = false;
      if (HasSearchableText(properties)) {
        const int bit = properties.SubType == subtype::kNote ? kScopeNotes : kScopeTexts;
        std::string text;
        if ((scope & bit) && facade.GetElementText(handle, &text) == S_OK) found = matches(text);
      }
      if (!found && (scope & kScopeNames)) {
        std::string name;
        if (facade.GetElementName(handle, &name) == S_OK) found = matches(name);
      }
      if (!found) continue;
      FindUser = user;
      FindElement = index + 1;
      FindNextEnabled = true;
      MarkupPlacement<int32_t> placement;
      if (facade.GetElementPlacementInt(handle, &placement) != S_OK) return true;
      if (Document) {
        const int page = Document->FindPage(placement.View);
        if (page >= 0) GoToPage(page);
      }
      RECT box{};
      if (WidenedBox(placement.X1, placement.Y1, placement.X2, placement.Y2, kMargin, &box))
        ZoomToRect(box.left, box.top, box.right, box.bottom);
      return true;
    }
  }
  return false;
}

void CPanorelView::OnNextElement() {
  if (!State || !State->Facade || !Document) return;
  CMarkupFacade& facade = *State->Facade;
  int16_t users = 0;
  facade.GetUserCount(&users);
  if (users <= 0) return;
  if (FindUser < 0 || FindUser >= users) FindUser = FindElement = 0;
  int moves = 0;
  while (true) {
    int32_t count = 0;
    facade.GetElementCount(FindUser, &count);
    int32_t index = 0;
    if (FindElement < count) {
      index = FindElement++;
    } else {
      // On to the next user that has elements, wrapping; every move counts, so that a markup
      // without any element ends the search.
      do {
        if (++moves > users) return;
        FindUser = FindUser + 1 >= users ? 0 : FindUser + 1;
        count = 0;
        facade.GetElementCount(FindUser, &count);
      } while (count <= 0);
      index = 0;
      FindElement = 1;
    }
    int32_t handle = 0;
    MarkupElementProperties properties;
    if (facade.GetElementByIndex(FindUser, index, &handle, &properties) != S_OK) continue;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (facade.GetElementBoundsInt(handle, &x1, &y1, &x2, &y2) != S_OK) continue;
    RECT box{};
    if (!WidenedBox(x1, y1, x2, y2, kMargin, &box)) continue;
    if (!ZoomToRect(box.left, box.top, box.right, box.bottom)) continue;
    ShowStatusPane(State, kStatusPaneMain, CreatorStatus(facade, handle, properties.Layer));
    return;
  }
}

void CPanorelView::ZoomToMarkupElement(int32_t handle) {
  if (!State || !State->Facade || !Document) return;
  CMarkupFacade& facade = *State->Facade;
  MarkupPlacement<int32_t> placement;
  if (facade.GetElementPlacementInt(handle, &placement) != S_OK) return;
  MarkupElementProperties properties;
  facade.GetElementProperties(handle, &properties);
  const int page = Document->FindPage(placement.View);
  if (page < 0) return;
  GoToPage(page);
  const bool small = properties.Type == type::kLinkIcon || properties.Type == type::kPickTool ||
                     (properties.Type == type::kText && properties.SubType == subtype::kNote);
  RECT box{};
  if (!WidenedBox(placement.X1, placement.Y1, placement.X2, placement.Y2, small ? kIconMargin : kMargin, &box)) return;
  if (!ZoomToRect(box.left, box.top, box.right, box.bottom)) return;
  ShowStatusPane(State, kStatusPaneMain, CreatorStatus(facade, handle, properties.Layer));
}

void CPanorelView::ConsolidatePick(CPoint point) {
  if (!State || !State->Facade || !Document) return;
  CMarkupFacade& facade = *State->Facade;
  double x = point.x, y = point.y, z = 0;
  Document->ScreenToWorldExact(&x, &y, &z);
  std::string hit;
  const std::string hit_command = std::to_string(kHitTest) + ";" + std::to_string(TruncToInt(x)) + ";" +
                                  std::to_string(TruncToInt(y));
  if (facade.ExecuteStringCommand(hit_command, &hit) != S_OK || hit.find(';') == std::string::npos) {
    if (const auto& message = GetViewServices().set_status_message) message(State, kNothingPickedMessage);
    return;
  }
  const long handle = std::strtol(hit.c_str(), nullptr, 10);
  const long user = std::strtol(hit.c_str() + hit.find(';') + 1, nullptr, 10);
  int32_t active = -1;
  facade.ExecuteCommand(std::to_string(kActiveUser), &active);
  if (user == active) {
    std::string text;
    State->GetTranslatedString(kOwnElementSection, kOwnElementText, &text);
    ShowStatusPane(State, kStatusPaneMain, text);
    return;
  }
  const int layer = State->ConsolidateKeepLayer ? -1 : State->ConsolidateLayer;
  char command[96];
  std::snprintf(command, sizeof command, "%d;%ld;%ld;-1;%d;%d", kCopyElement, user, handle, layer,
                State->ConsolidateHide ? 1 : 0);
  int32_t ignored = 0;
  if (facade.ExecuteCommand(command, &ignored) != S_OK) return;
  int32_t element_layer = 0;
  std::snprintf(command, sizeof command, "%d;%ld;%ld", kElementLayer, user, handle);
  facade.ExecuteCommand(command, &element_layer);
  MarkupUserInfo info;
  facade.GetUserInfo(static_cast<int16_t>(user), &info);
  const std::string layer_name = element_layer >= 0 && static_cast<size_t>(element_layer) < State->LayerInfo.size()
                                     ? State->LayerInfo[static_cast<size_t>(element_layer)].Name
                                     : std::string();
  ShowStatusPane(State, kStatusPaneMain,
                 "Entity from user \"" + info.Name + "\" on layer \"" + layer_name + "\" has been consolidated");
  // The copy shows at once, without waiting for the next repaint of the page.
  if (m_hWnd) {
    HDC dc = ::GetDC(m_hWnd);
    Document->DrawMarkups(dc, 0, 0, BackgroundColor);
    Document->DrawMarkupsAtOffset(dc, 0, 0, BackgroundColor);
    ::ReleaseDC(m_hWnd, dc);
  }
  if (const auto& fill = GetViewServices().fill_markup_list) fill(State, this, Document);
}

}  // namespace lumen::control
