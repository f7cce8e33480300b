/*
 * Holds the arguments of a command in views on the command object: the caller sets them before
 * processing and the command's run reads them back. Because the values live in the views, an
 * object that has one is not kept for reuse.
 */
#include "host/core/command_data.h"

#include "host/core/class_ids.h"
#include "host/core/command.h"

namespace host {

namespace {

class TargetDataView final : public View<ITargetData, CommandBoss> {
 public:
  using View::View;
  void Set(const UIDRef& target) override { m_Target = target; }
  UIDRef GetRef() const override { return m_Target; }

 private:
  UIDRef m_Target;
};

// Set(0) and a new view both give 0 from Get; IsSet tells them apart, and nothing turns it back to
// false.
class IntDataView final : public View<IIntData, CommandBoss> {
 public:
  using View::View;
  void Set(std::int32_t value) override {
    m_Value = value;
    m_Set = true;
  }
  std::int32_t Get() const override { return m_Value; }
  bool IsSet() const override { return m_Set; }

 private:
  std::int32_t m_Value = 0;
  bool m_Set = false;
};

class NameDataView final : public View<INameData, CommandBoss> {
 public:
  using View::View;
  void Set(const PMString& name) override { m_Name = name; }
  PMString GetName() const override { return m_Name; }

 private:
  PMString m_Name;
};

}  // namespace

void DefineCommandData(ClassRegistry& classes, ClassID cls, bool target, bool value, bool name) {
  // Comes first because the class now has its own table and no longer falls back to the generic
  // one.
  classes.Inherit(cls, kClass_GenericCommand);
  if (target) classes.Define<TargetDataView>(cls, kIID_TargetData);
  if (value) classes.Define<IntDataView>(cls, kIID_IntData);
  if (name) classes.Define<NameDataView>(cls, kIID_NameData);
}

}  // namespace host
