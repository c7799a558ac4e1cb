// Real progress of the block-wise operations: blocks done of blocks planned,
// for listeners that show more than the pulse.

#include "ProgramManager.h"

#include "EngineEvents.h"

void ProgramManager::PlanBlocks(OperationState& state, size_t blocks)
{
    state.progress = ProgressTracker();
    state.progress.totals.progress.blocksPlanned = blocks;
}

void ProgramManager::BlockDone(OperationState& state, size_t bytes)
{
    BlockProgress& progress = state.progress.totals.progress;
    if (progress.blocksPlanned == 0)
        return; // an operation that planned nothing reports nothing
    ++progress.blocksDone;
    progress.bytesDone += bytes;
    // One event per block would cost the GUI thread more than the transfer
    // at full speed; the last block always goes, so a listener sees 100%.
    const auto now = std::chrono::steady_clock::now();
    if (progress.blocksDone < progress.blocksPlanned &&
        now - state.progress.lastReport < ProgressTracker::kReportInterval)
        return;
    state.progress.lastReport = now;
    auto* event = new wxThreadEvent(wxEVT_BLOCK_PROGRESS);
    event->SetPayload(progress);
    QueueEvent(event);
}

size_t ProgramManager::CountBlocks(const RowList& rows)
{
    RowBlocks blocks(rows);
    DataBlock block;
    size_t count = 0;
    while (blocks.Next(block))
        ++count;
    return count;
}

size_t ProgramManager::EraseBlocksPlanned(const OperationState& state) const
{
    size_t blocks = state.job.MemorySelectFlash ? 1 : 0;
    if (state.job.MemorySelectEEPROM)
        blocks += state.job.EraseType == EraseMode::Sectors ? state.chosenSectors.size() : 1;
    return blocks;
}

size_t ProgramManager::TransferBlocksPlanned(const OperationState& state) const
{
    size_t blocks = 0;
    if (state.job.MemorySelectFlash)
        blocks += CountBlocks(*state.job.ProgramFlashData);
    if (state.job.MemorySelectEEPROM)
        blocks += CountBlocks(*state.job.ProgramEEPROMData);
    if (state.job.MemorySelectOptions)
        blocks += state.job.ProgramOptionsData.size();
    return blocks;
}

void ProgramManager::NoteDifference(OperationState& state, uint32_t address, uint64_t count)
{
    OperationTotals& totals = state.progress.totals;
    if (count == 0)
        return;
    if (!totals.firstDifference)
        totals.firstDifference = address;
    totals.differingBytes += count;
}

void ProgramManager::OnBlockProgress(wxThreadEvent& event)
{
    if (m_window)
        m_window->ShowBlockProgress(event.GetPayload<BlockProgress>());
}
