#include "app/tui/quorbel.h"

#include "app/core/drive_rows.h"

TDiskDialog::TDiskDialog(finalcut::FWidget* owner, const char* title)
    : quorbel::CommandDialog(owner, TRect(0, 0, 80, 23), title)
    , drive(0)
{
    init();
}

TDiskDialog::~TDiskDialog() = default;

void TDiskDialog::init()
{
    makeFixed();
    // The views copy their texts: later probes do not change what the dialog shows.
    for (const auto& row : quorbel::kDriveRows) {
        m_labels.emplace_back(this, row.label);
        m_values.emplace_back(this, quorbel::drive_row_value(row, DiskParams));
    }
    // Tab visits the buttons in the order they were made; the dialog opens on "~O~k".
    m_ok.setFocus();
}

void TDiskDialog::initLayout()
{
    for (std::size_t i = 0; i < quorbel::kDriveRows.size(); ++i)
        quorbel::place_labelled_value(m_labels[i], m_values[i], quorbel::kDriveRows[i].row);
    m_separator.place(TRect(2, 18, 78, 19));
    m_ok.place(TRect(11, 20, 23, 22));
    m_protocol.place(TRect(33, 20, 45, 22));
    m_intoCmos.place(TRect(55, 20, 68, 22));
    quorbel::CommandDialog::initLayout();
}

void TDiskDialog::handleEvent(TEvent& event)
{
    quorbel::CommandDialog::handleEvent(event);
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmProtocol:
        quorbel::ProtocolCommand(*this);
        clearEvent(event);
        break;
    case cmIntoCMOS:
        quorbel::CmosCommand(*this);
        clearEvent(event);
        break;
    default:
        break;
    }
}
