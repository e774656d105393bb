// The class-initialiser step that every kit class shares, kept inline because each record type is its own.
#pragma once

#include <cstring>
#include <type_traits>

template <class Record, class ParentRecord>
int32_t oxu_class_begin(Record& record, const ParentRecord* parent, const char* name, size_t size) {
  static_assert(std::is_standard_layout_v<Record> && std::is_trivially_copyable_v<Record>);
  static_assert(sizeof(Record) >= sizeof(ParentRecord), "a record begins with its parent's words");
  Record fresh{};  // the words behind the parent's start null
  if (parent != nullptr) std::memcpy(static_cast<void*>(&fresh), parent, sizeof(ParentRecord));
  record = fresh;
  auto& root = reinterpret_cast<OxuClassRecord&>(record);
  root.parent = reinterpret_cast<const OxuClassRecord*>(parent);
  root.class_name = name;
  root.instance_size = size;
  root.dyn_table = nullptr;
  root.dyn_table_length = 0;
  return oxu_register_class(&root);
}

// Checks at compile time that a slot sits at its word number.
#define OXU_WORD(Record, slot, number) \
  static_assert(offsetof(Record, slot) == (number) * sizeof(void*), #Record "." #slot " is word " #number)
