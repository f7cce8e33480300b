#pragma once
// Run bundles written into a real container and read back column by
// column: run k is the root's "TextRun[]/" k, its bundle the run folder's
// only sub-folder.
#include <cstdio>
#include <string>

#include "container/qdx_test_support.h"
#include "export/walk/container_node_names.h"

namespace walktest {

// A run of one schema that adds its bundle with the given processor.
template <typename Schema>
class SchemaRun final : public Schema {
 public:
  SchemaRun(QDX_OutBundleProcessor& processor, const char* bundleName)
      : m_Processor(processor), m_BundleName(bundleName) {}
  void Process(QDX_OutFolder& folder) override { Schema::AddRecords(folder, m_Processor, m_BundleName); }

 private:
  QDX_OutBundleProcessor& m_Processor;
  const char* m_BundleName;
};

// The stored bytes of a column of run k's bundle ({0xEE} when absent).
inline cftest::Bytes RunColumn(const cftest::ContainerFile& file, std::uint32_t run, const std::string& column) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", run);
  const cftest::CodeFileLayout layout(file.CodeFile());
  const auto* record = layout.Find(std::string("\x01") + hex + "\x01" "0" "\x01" + column, 0);
  return record ? layout.Stored(*record) : cftest::Bytes{0xEE};
}

// A "long" column: type code 6, then the values little-endian.
inline cftest::Bytes LongColumn(std::initializer_list<std::uint32_t> values) {
  cftest::Bytes out{6, 0};
  for (std::uint32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  return out;
}

}  // namespace walktest
