// The drive dialog's "into ~C~MOS" button: confirm the values, then store the drive as type 47.

#include "app/tui/quorbel.h"

#include "app/core/checked_cmos_write.h"
#include "app/core/drive_rows.h"
#include "app/core/num_input_rule.h"

#include <cstdio>
#include <optional>
#include <string>

namespace quorbel {

namespace {

// The two cylinder values the user confirmed, each from 0 to 65535.
struct CmosValues {
    std::uint16_t writePrecomp;
    std::uint16_t landingZone;
};

/// The geometry the CMOS type takes from the drive, shown as in the drive dialog.
constexpr Number16Field kGeometryFields[] = { &DiskParamsRecord::cylinders, &DiskParamsRecord::heads,
    &DiskParamsRecord::sectorsPerHead };

// Decimal digits with no padding: 1024 becomes "1024".
std::string decimal_text(std::uint16_t value) { return std::to_string(unsigned { value }); }

/// "Store into CMOS": the geometry to be stored, the two cylinders the record has no source
/// for, "~O~k" and "~C~ancel".
class CmosDialog final : public TMyDialog {
public:
    // The box spans desktop columns 20 to 60 and rows 4 to 18, and its first line names the drive
    // the dialog shows.
    CmosDialog(TDiskDialog& dialog)
        : TMyDialog(dialog.owner(), TRect(20, 4, 60, 18), "Store into CMOS")
        , m_question(this, question(dialog.drive))
    {
        init();
    }

    /// The values, once the user confirmed them.
    std::optional<CmosValues> run()
    {
        // Any end but cmOK, such as Cancel or Esc, gives no values, and nothing is written.
        if (execView() != cmOK)
            return std::nullopt;
        // Both texts passed valid(cmOK): each is a number from 0 to 65535.
        return CmosValues { static_cast<std::uint16_t>(decimal_value(m_precomp.getText().toString())),
            static_cast<std::uint16_t>(decimal_value(m_landing.getText().toString())) };
    }

protected:
    void initLayout() override
    {
        m_question.place(TRect(2, 2, 38, 3));
        // The three geometry rows sit on dialog rows 4, 5 and 6, in kGeometryFields order.
        for (std::size_t i = 0; i < m_labels.size(); ++i)
            quorbel::place_labelled_value(m_labels[i], m_values[i], 4 + static_cast<int>(i));
        m_precompLabel.place(TRect(2, 8, 24, 9));
        m_landingLabel.place(TRect(2, 9, 24, 10));
        m_ok.place(TRect(8, 11, 18, 13));
        m_cancel.place(TRect(22, 11, 34, 13));
        TMyDialog::initLayout();
    }

private:
    static std::string question(char drive)
    {
        char line[64];
        // The drive letter is one character, so the line stays well inside 64 bytes.
        std::snprintf(line, sizeof line, "Store drive [%c] as type 47 in CMOS:", drive);
        return line;
    }

    void init()
    {
        makeFixed();
        // Labels come from the drive dialog's rows for the same fields and values from DiskParams,
        // so the box shows what that dialog shows.
        for (auto field : kGeometryFields) {
            m_labels.emplace_back(this, drive_row_of(field).label);
            m_values.emplace_back(this, decimal_text(DiskParams.*field));
        }
        // The two inputs start from the record's own precompensation and landing zone, and the
        // cursor opens on the first.
        m_precomp.setText(decimal_text(DiskParams.writePrecomp));
        m_landing.setText(decimal_text(DiskParams.landingZone));
        m_precomp.setFocus();
    }

    // Data members
    StaticText m_question;
    std::deque<StaticText> m_labels;
    std::deque<THiText> m_values;
    StaticText m_precompLabel { this, "Write precompensation:" };
    // Seven characters are allowed, but valid(cmOK) still refuses any value outside 0 to 65535.
    TNumInput m_precomp { this, TRect(25, 8, 33, 9), 7 };
    StaticText m_landingLabel { this, "Landing zone.........:" };
    TNumInput m_landing { this, TRect(25, 9, 33, 10), 7 };
    CommandButton m_ok { this, "~O~k", cmOK, bfDefault };
    CommandButton m_cancel { this, "~C~ancel", cmCancel, bfNormal };
};

}

void CmosCommand(TDiskDialog& dialog)
{
    auto values = CmosDialog(dialog).run();
    if (!values)
        return;

    // Cylinders, heads and sectors come from DiskParams unchanged; only the two confirmed values
    // come from the box.
    auto result = write_cmos_checked(port_bus(),
        { dialog.drive, DiskParams.cylinders, DiskParams.heads, values->writePrecomp,
            values->landingZone, DiskParams.sectorsPerHead });

    MessageBoxLayout layout { TRect(23, 7, 56, 14), TRect(2, 2, 31, 3), TRect(11, 4, 21, 6) };
    // Each outcome gets its own box; only success is quiet, and both errors beep.
    switch (result.outcome) {
    case CmosWriteOutcome::Written:
        RunMessageBox(dialog.owner(), layout, "Information", "CMOS has been written.", BoxSignal::Quiet);
        break;
    case CmosWriteOutcome::ChecksumInvalid:
        RunMessageBox(dialog.owner(), layout, "CMOS Error", "CMOS checksum is invalid!", BoxSignal::Beep);
        break;
    case CmosWriteOutcome::Failed:
        RunMessageBox(dialog.owner(), layout, "CMOS Error", "Could not write the CMOS!", BoxSignal::Beep);
        break;
    }
}

}
