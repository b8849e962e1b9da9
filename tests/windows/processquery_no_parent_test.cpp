// Run straight from the test driver, this program has no Windows parent; a
// process that has ended has no parent and no path either.

#include "processquery.h"
#include "testsupport.h"

int main()
{
    const std::uint32_t ownParent = ProcessQuery::parentProcessId(ProcessQuery::currentProcessId());
    CHECK_EQUAL(ownParent, 0u);
    CHECK_EQUAL(ProcessQuery::executablePath(ownParent), std::wstring());

    const TestSupport::ChildRun ended = TestSupport::runChild(TestSupport::besideThisProgram(L"processquery_child.exe"));
    CHECK(ended.started);
    CHECK_EQUAL(ProcessQuery::parentProcessId(ended.processId), 0u);
    CHECK_EQUAL(ProcessQuery::executablePath(ended.processId), std::wstring());

    return TestSupport::result();
}
