// The selection of a record grid: whole records (by display index), whole columns and rectangular regions
// of cells, three independent kinds.
//
// Record indexes are display indexes into the grid's records. Each selected index keeps the key of the
// record it stood for when it was stored (null without a key spec), so that the selection can
// find its records again after a reload or a new order (rebuild_records_on_key). The indexes are held in
// ascending order in one array and their keys in a parallel one: selecting all of a million records is
// one pass, reading them is a plain walk, and shifting them after an insertion moves no hash buckets.
#pragma once

#include <span>
#include <unordered_set>
#include <vector>

#include "platform/gui-base/SelectionContext.h"

namespace orvo {

class RecordGrid;
class BaseRecordGridColumn;
class RecordGridColumn;

// A rectangle of cells in display coordinates: rows from first_row, columns from first_column. The anchors
// are where the selection gesture started and always lie inside the region.
class RecordGridRegion : public Object {
public:
  // make<RecordGridRegion>(first-row, first-column, row-count, column-count, kw("row-anchor", r),
  // kw("column-anchor", c)). Raises the region error for a negative origin, a
  // count below 1, or an extent whose last row or column lies past the largest int. An anchor is clamped
  // into the region (-1 gives the first row or column).
  void init(Args& args) override;
  // The region spanning both corners, anchored at the first; a negative corner raises as above.
  static Ref<RecordGridRegion> from_corners(int anchor_row, int anchor_column, int other_row, int other_column);

  int first_row = 0;
  int first_column = 0;
  int row_count = 1;
  int column_count = 1;
  int row_anchor = 0;
  int column_anchor = 0;

  // One past the last row and column, without overflow.
  std::int64_t row_end() const { return std::int64_t(first_row) + row_count; }
  std::int64_t column_end() const { return std::int64_t(first_column) + column_count; }

  // The same extent; anchors are not compared.
  bool equal(const RecordGridRegion& other) const;
  bool contains_cell(int row, int column) const;
  // The other region lies wholly inside this one (a region contains itself).
  bool contains_region(const RecordGridRegion& other) const;
  String object_describe() const override;

private:
  ORVO_MADE_BY_MAKE(RecordGridRegion)
  void set(std::int64_t first_row, std::int64_t first_column, std::int64_t row_count, std::int64_t column_count,
           std::int64_t row_anchor, std::int64_t column_anchor);
};

class RecordGridSelection : public Selection {
public:
  ~RecordGridSelection() override;
  bool empty() const override { return record_count() == 0 && column_count() == 0 && region_count() == 0; }

  // The selected record indexes, ascending.
  virtual std::span<const int> records() const = 0;
  virtual int record_count() const = 0;
  virtual bool contains_record(int index) const = 0;
  // The selected columns, in the order they were selected.
  virtual const std::vector<Ref<RecordGridColumn>>& columns() const = 0;
  virtual int column_count() const = 0;
  // For a group: it has concrete columns and all of them are selected.
  virtual bool contains_column(const BaseRecordGridColumn& column) const = 0;
  virtual int region_count() const = 0;
  // In the order they were inserted.
  virtual const std::vector<Ref<RecordGridRegion>>& regions() const = 0;
  bool regions_contain_cell(int row, int column) const;
  // Selected as a record, through a column, or inside a region.
  virtual bool contains_cell(int row, int column) const = 0;
  // Everything that the enabled kinds of selection can select is selected.
  virtual bool full_selection() const = 0;

  virtual void clear_records() = 0;
  // Stores the index with the key of the record now at that index; an index already stored gets its key
  // again.
  virtual void insert_record(int index) = 0;
  virtual void remove_record(int index) = 0;
  virtual void clear_columns() = 0;
  virtual void insert_column(RecordGridColumn& column) = 0;
  virtual void remove_column(RecordGridColumn& column) = 0;
  virtual void clear_regions() = 0;
  virtual void insert_region(Ref<RecordGridRegion> region) = 0;
  // Removes the first stored region equal to it.
  virtual void remove_region(const RecordGridRegion& region) = 0;
  virtual void replace_last_region(Ref<RecordGridRegion> region) = 0;
  void clear_all() { clear_records(); clear_columns(); clear_regions(); }

  // The grid's key spec changed: every stored index takes the key of its record under it.
  virtual void reset_key() = 0;
  // After a reload: finds the selected records again by their keys. Answers whether the record selection
  // changed.
  virtual bool rebuild_records_on_key() = 0;
  // Moves every stored index at or above index by delta, with its key; answers whether any moved.
  virtual bool increment_records_above(int index, int delta) = 0;
};

class DefaultRecordGridSelection : public RecordGridSelection {
public:
  explicit DefaultRecordGridSelection(RecordGrid& grid) : grid_(&grid) {}

  std::span<const int> records() const override { return indexes_; }
  int record_count() const override { return static_cast<int>(indexes_.size()); }
  bool contains_record(int index) const override { return find(index) >= 0; }
  const std::vector<Ref<RecordGridColumn>>& columns() const override { return columns_; }
  int column_count() const override { return static_cast<int>(columns_.size()); }
  bool contains_column(const BaseRecordGridColumn& column) const override;
  int region_count() const override { return static_cast<int>(regions_.size()); }
  const std::vector<Ref<RecordGridRegion>>& regions() const override { return regions_; }
  bool contains_cell(int row, int column) const override;
  bool full_selection() const override;

  void clear_records() override { indexes_.clear(); keys_.clear(); }
  void insert_record(int index) override;
  void remove_record(int index) override;
  void clear_columns() override { columns_.clear(); column_set_.clear(); }
  void insert_column(RecordGridColumn& column) override;
  void remove_column(RecordGridColumn& column) override;
  void clear_regions() override { regions_.clear(); }
  void insert_region(Ref<RecordGridRegion> region) override;
  void remove_region(const RecordGridRegion& region) override;
  void replace_last_region(Ref<RecordGridRegion> region) override;

  void reset_key() override;
  bool rebuild_records_on_key() override;
  bool increment_records_above(int index, int delta) override;

  // Stores every index in [first, last] in one pass (select-all and record ranges).
  void insert_record_range(int first, int last);
  // The stored key of a selected index (null when it is not selected), for tests.
  Any stored_key(int index) const;
  // Drops the regions that reach past the given column count and clips the others to it; answers whether
  // anything changed (after the grid rebuilt its columns).
  bool fit_regions_to_columns(int column_count);
  // The grid goes first; the selection then answers as empty.
  void detach() { grid_ = nullptr; clear_all(); }

private:
  // The position of index in indexes_, or -1.
  std::ptrdiff_t find(int index) const;
  Any key_at(int index) const;

  RecordGrid* grid_;
  std::vector<int> indexes_;  // ascending
  std::vector<Any> keys_;     // keys_[i] belongs to indexes_[i]
  std::vector<Ref<RecordGridColumn>> columns_;
  std::unordered_set<const RecordGridColumn*> column_set_;
  std::vector<Ref<RecordGridRegion>> regions_;
};

}  // namespace orvo
