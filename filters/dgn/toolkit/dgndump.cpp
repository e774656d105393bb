// dgndump [--summary] FILE: what a V8 design file holds. Per model its index, name, dimension and unit
// value and its element counts by type; the active model, the levels with their by-level symbology,
// the colour table and the views; then every element's dump (components indented below their
// header), one line per dump line; --summary stops before the dumps. Status 0 when the file opened,
// 2 with the reason on standard error when it cannot be read, 1 for bad arguments.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "core/dgn_string.h"
#include "elements/dgn_table_entries.h"
#include "geometry/dgn_colors.h"
#include "elements/dgn_views.h"
#include "kernel/command_usage.h"
#include "kernel/path_check.h"

namespace {

constexpr int kBadArguments = 1;
constexpr int kUnreadable = 2;
// Real model indexes come out of NextModel as 0 or more, so -1 cannot collide with them, and the
// map sorts this group ahead of them.
constexpr int32_t kNonModelGroup = -1;

using Counts = std::map<int32_t, std::map<int, int>>;  // model (or the non-model group) -> type -> count

// Without an iterator the result is an empty map, and the models still print, only without counts.
Counts CountByModel(dgn::DgnFile* file) {
  Counts counts;
  std::unique_ptr<dgn::DgnElementIterator> it(file->NewIterator(nullptr));
  if (!it) return counts;
  it->Descend();
  while (dgn::DgnNode* node = it->Next()) {
    // The walk can yield nodes that are not elements. This test has to come before the
    // static_cast, which checks nothing at run time.
    if (node->GetNodeKind() != dgn::DgnNode::kElementNode) continue;
    auto* element = static_cast<dgn::DgnElement*>(node);
    // The list decides first: an element in the non-model list is counted under -1 whatever its
    // model index says.
    const int32_t group = element->GetList() == dgn::kListNonModel ? kNonModelGroup : element->GetModelIndex();
    // Both lookups create what is missing, so the first element of a type starts from 0 and leaves
    // 1.
    ++counts[group][element->GetType()];
  }
  return counts;
}

void PrintCounts(const std::map<int, int>& counts) {
  for (const auto& [type, count] : counts) std::printf("  type %d: %d\n", type, count);
}

// Uses up `counts`: a model with a header is printed and erased, so what remains for the second
// loop is the non-model group and the models that have elements but no header.
void PrintModels(dgn::DgnFile* file, Counts& counts) {
  for (int32_t position = 0; file->NextModel(&position);) {
    // NextModel leaves the position one past the model it found: the model at index 4 comes back
    // with position 5.
    const int32_t model = position - 1;
    dgn::DgnString name;
    file->GetModelName(model, &name);
    std::printf("model %d \"%s\" %s unit %.17g\n", model, name.ToUtf8().c_str(), file->IsModel3D(model) ? "3D" : "2D",
                file->GetModelValue(model));
    // For a model without elements the lookup inserts an empty map, which prints nothing and is
    // erased on the next line.
    PrintCounts(counts[model]);
    counts.erase(model);
  }
  for (const auto& [group, types] : counts) {
    if (group == kNonModelGroup) {
      std::printf("non-model elements\n");
    } else {
      std::printf("elements of model %d, which has no header\n", group);
    }
    PrintCounts(types);
  }
}

// The file's tables: active model, levels with their by-level symbology, the colour table (257
// lines) and every view.
void PrintTables(dgn::DgnFile* file) {
  std::printf("active model %d\n", file->GetActiveModel());
  // One pass only counts, because the total is printed ahead of the levels; the second pass starts
  // again from position 0.
  int count = 0;
  for (int32_t position = 0; file->NextLevel(&position);) ++count;
  std::printf("levels %d\n", count);
  for (int32_t position = 0; dgn::DgnLevelEntry* level = file->NextLevel(&position);) {
    const dgn::DgnLevelRecord* r = level->GetLevelRecord();
    std::printf("level %d \"%s\" color %d style %d weight %d fill %d flags 0x%04x\n", r->number,
                level->GetName()->ToUtf8().c_str(), r->color, r->style, r->weight, r->fill_color, r->flags);
  }
  if (const uint8_t* table = file->GetColorTable()) {
    std::printf("color table\n  User Palette:\n");
    dgn_dump_color_table(table, [](const char* line) { std::printf("%s\n", line); });
  } else {
    std::printf("color table none\n");
  }
  // The file is itself the head of the node list, so the walk starts at its successor and ends at
  // the end marker, or at a null link.
  for (dgn::DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext()) {
    // The type number picks the candidates and dynamic_cast confirms the class; a node with the
    // view type but another class gives null and is skipped.
    auto* view = node->GetType() == dgn::kTypeView ? dynamic_cast<dgn::DgnView*>(node) : nullptr;
    if (!view) continue;
    dgn::DgnViewInfo info;
    view->GetViewInfo(&info);
    std::printf("view %d model %d %s flags 0x%08x centre %.6f,%.6f,%.6f delta %.6f,%.6f,%.6f\n",
                view->GetViewNumber(), view->GetViewModelIndex(), view->IsValid() ? "valid" : "invalid",
                view->GetViewFlags(), info.centre[0], info.centre[1], info.centre[2], info.delta[0], info.delta[1],
                info.delta[2]);
  }
}

void PrintElements(dgn::DgnFile* file) {
  std::unique_ptr<dgn::DgnElementIterator> it(file->NewIterator(nullptr));
  if (!it) return;
  it->Descend();
  while (dgn::DgnNode* node = it->Next()) {
    if (node->GetNodeKind() != dgn::DgnNode::kElementNode) continue;
    // A negative depth is raised to 0 before the cast, since as a size_t it would ask for an
    // enormous string. Depth 2 gives four spaces.
    const std::string indent(2 * static_cast<size_t>(std::max(0, it->GetDepth())), ' ');
    static_cast<dgn::DgnElement*>(node)->Dump([&](const char* line) {
      // Elements close their dump with a null line, which must not reach printf's %s.
      if (line) std::printf("%s%s\n", indent.c_str(), line);
    });
  }
}

// The path is checked before the open so that a missing or unreadable file gets its own reason; a
// null from the open then speaks of the content. Both early returns happen before there is a file
// to close.
int Dump(const char* path, bool summary) {
  if (lumen::PathProblem problem = lumen::CheckFileToRead(path); problem != lumen::PathProblem::kNone) {
    std::fprintf(stderr, "dgndump: %s: %s\n", path, lumen::PathProblemText(problem));
    return kUnreadable;
  }
  dgn::DgnFile* file = dgn_open_file(path);
  if (!file) {
    std::fprintf(stderr, "dgndump: %s: not a V8 design file, or its header is missing or damaged\n", path);
    return kUnreadable;
  }
  std::printf("file %s: %d models, %u elements\n", path, file->GetModelCount(), file->GetElementsRead());
  if (file->GetDamagedStreams() > 0)
    std::printf("damaged: %u element streams end early or are damaged; their last records are lost\n",
                file->GetDamagedStreams());
  Counts counts = CountByModel(file);
  PrintModels(file, counts);
  PrintTables(file);
  if (!summary) PrintElements(file);
  file->Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: dgndump [--summary] FILE\n";
  // A negative answer means the arguments hold nothing to answer here; any other value is the exit
  // status.
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {}, {"--summary"}, kUsage); answer >= 0)
    return answer;
  const bool summary = argc > 1 && std::string_view(argv[1]) == "--summary";
  // The option counts only in first place. "--summary FILE" has argc 3 and passes; "--summary"
  // alone has 2 where 3 are needed, and "FILE --summary" has 3 where 2 are needed, so both end
  // with the usage text.
  if (argc != (summary ? 3 : 2)) {
    lumen::AnswerUsage(kUsage, false);
    return kBadArguments;
  }
  return Dump(argv[argc - 1], summary);
}
