/** Stands where the cover designer goes while the cover is the active spread. */
export function CoverPlaceholder() {
  return (
    <div className="work-area cover-placeholder" data-testid="cover-placeholder">
      <span className="work-area-label">Album Cover — back · spine · front</span>
    </div>
  );
}
