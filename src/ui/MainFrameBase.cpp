#include "MainFrameBase.h"

MainFrameBase::MainFrameBase(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, "MainFrame")
{
    SetSizeHints(wxSize(800, 560), wxDefaultSize);

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);

    m_simpleBookProg = new wxSimplebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                        "m_simpleBookProg");
    frameSizer->Add(m_simpleBookProg, 1, wxEXPAND, 0);

    m_gaugeProgress = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 12),
                                  wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator,
                                  "m_gaugeProgress");
    m_gaugeProgress->SetValue(0);
    m_gaugeProgress->Hide();
    frameSizer->Add(m_gaugeProgress, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    SetSizer(frameSizer);
    Layout();

    m_statusBar = CreateStatusBar(1, wxSTB_SIZEGRIP, wxID_ANY, "m_statusBar");

    Centre(wxBOTH);

    Bind(wxEVT_CLOSE_WINDOW, &MainFrameBase::OnClose, this);
}

MainFrameBase::~MainFrameBase() = default;
