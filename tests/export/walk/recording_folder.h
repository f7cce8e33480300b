#pragma once
// A node layer that writes nothing: it runs the processors it is handed
// and records every node as a path ("Book/DocumentsSet/Document[]/#1"),
// with the long values of value streams, so a test sees the shape of the
// tree a processor writes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "container/qdx_out_nodes.h"

namespace walktest {

class RecordingFolder final : public QDX_OutFolder {
 public:
  RecordingFolder(std::vector<std::string>& log, std::string path) : m_Log(log), m_Path(std::move(path)) {}

  void ProcessSubFolder(QDX_OutFolderProcessor& processor, const char* name, std::uint32_t number) override {
    const std::string path = m_Path + name + "#" + std::to_string(number);
    m_Log.push_back(path);
    RecordingFolder child(m_Log, path);
    processor.Process(child);
  }
  void ProcessStream(QDX_OutStreamProcessor& processor, const std::type_info& elementType, const char* name,
                     std::uint32_t number) override {
    const std::string path = m_Path + name + "#" + std::to_string(number);
    if (elementType == typeid(std::int32_t)) {
      LongStream stream;
      processor.Process(stream);
      std::string values;
      for (std::int32_t v : stream.values) values += " " + std::to_string(v);
      m_Log.push_back(path + " =" + values);
    } else {
      m_Log.push_back(path);
    }
  }
  void ProcessBundle(QDX_OutBundleProcessor& processor, const QDX_FieldsEnumerator&, const char* name,
                     std::uint32_t number) override {
    m_Log.push_back(m_Path + name + "#" + std::to_string(number));
    NullBundle bundle;
    processor.Process(bundle);
  }
  void Renumber(const std::uint32_t*, std::uint32_t) override {}

 private:
  struct LongStream final : QDX_Out<std::int32_t> {
    void Write(const std::int32_t* v, std::uint32_t n) override { values.insert(values.end(), v, v + n); }
    std::vector<std::int32_t> values;
  };
  struct NullBundle final : QDX_OutBundle {
    void WriteRecord(const QDX_OutRecord&) override {}
  };

  std::vector<std::string>& m_Log;
  std::string m_Path;
};

}  // namespace walktest
